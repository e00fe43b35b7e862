#include "shell/platform/linux/web_memory.h"

namespace velinto::platform {

WebKitWebContext* new_lean_web_context(WebKitWebsiteDataManager* manager) {
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The app is one document whose files come from memory through the app scheme: a browser's
  // memory cache of decoded resources and its cache of pages left behind buy it nothing.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void turn_off_unused_features(WebKitSettings* settings) {
  // Pages hold text, images and drawings on a 2D canvas; nothing plays, records or streams.
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  // There is no navigation back to an earlier page, and no web site whose quirks need mending.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_site_specific_quirks(settings, FALSE);
}

}  // namespace velinto::platform
