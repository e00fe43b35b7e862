/*
 * Shows GTK folder and save choosers to callers on worker threads, and opens folders with the
 * desktop's default handler through GIO. Each chooser is built and run in a closure that
 * on_main_thread_and_wait posts to the main loop. The calling thread blocks on a future until the
 * closure answers, or gives up as cancelled once event_loop_ended has been called. run_chooser
 * turns the dialog's response into a path or nothing, and destroys the dialog.
 */
#include "shell/platform/linux/gtk_file_dialogs.h"

#include <chrono>
#include <future>

#include "shell/platform/linux/main_thread.h"

namespace velinto::platform {

namespace {

std::optional<std::filesystem::path> run_chooser(GtkWidget* dialog) {
  std::optional<std::filesystem::path> chosen;
  // gtk_dialog_run spins a nested loop until a response arrives. Only Accept with a filename gives
  // a path, and the dialog is destroyed whatever the answer.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::filesystem::path(file);
      g_free(file);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace

// Runs `work` on the main thread and waits for its answer. The dialogs are called from
// worker threads; on the main thread itself `work` runs at once instead of deadlocking.
template <class T>
T GtkFileDialogs::on_main_thread_and_wait(std::function<T()> work) {
  if (g_main_context_is_owner(g_main_context_default())) return work();
  // The promise is shared, so it outlives this frame when the wait gives up on an ended loop and
  // the closure runs later or never.
  auto promise = std::make_shared<std::promise<T>>();
  auto answer = promise->get_future();
  run_on_main_thread([promise, work = std::move(work)] { promise->set_value(work()); });
  // After the event loop has ended nothing will run the dialog: answer as cancelled.
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    // For both callers T{} is an empty optional, which they read as cancelled.
    if (loop_ended_) return T{};
  }
  return answer.get();
}

void GtkFileDialogs::event_loop_ended() { loop_ended_ = true; }

std::optional<std::filesystem::path> GtkFileDialogs::choose_folder(const std::string& title,
                                                                   const std::optional<std::filesystem::path>& start) {
  // Arguments are captured by value, because the closure runs on the main thread and may outlive
  // this call after a give-up.
  return on_main_thread_and_wait<std::optional<std::filesystem::path>>([this, title, start] {
    // parent_() is asked when the dialog is built, so a closed main window gives a free-floating
    // dialog.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parent_(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                    "Vazgeç", GTK_RESPONSE_CANCEL, "Seç", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
    if (start) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start->c_str());
    return run_chooser(dialog);
  });
}

std::optional<std::filesystem::path> GtkFileDialogs::choose_save_path(const std::string& title,
                                                                      const std::string& proposed_name,
                                                                      const std::optional<SaveFilter>& filter) {
  return on_main_thread_and_wait<std::optional<std::filesystem::path>>([this, title, proposed_name, filter] {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parent_(), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                    "Vazgeç", GTK_RESPONSE_CANCEL, "Kaydet", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Choosing an existing file asks the user before it is overwritten.
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), proposed_name.c_str());
    if (filter) {
      GtkFileFilter* file_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(file_filter, filter->name.c_str());
      // Patterns match case-sensitively: offer the extension as written and in both cases.
      gtk_file_filter_add_pattern(file_filter, ("*." + filter->extension).c_str());
      gchar* lower = g_utf8_strdown(filter->extension.c_str(), -1);
      gchar* upper = g_utf8_strup(filter->extension.c_str(), -1);
      gtk_file_filter_add_pattern(file_filter, (std::string("*.") + lower).c_str());
      gtk_file_filter_add_pattern(file_filter, (std::string("*.") + upper).c_str());
      g_free(lower);
      g_free(upper);
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), file_filter);
    }
    return run_chooser(dialog);
  });
}

Result<void> GtkFileDialogs::open_folder(const std::filesystem::path& folder) {
  GError* error = nullptr;
  // Either step can fill error. A path that cannot become a URI skips the launch.
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &error);
  if (uri != nullptr) {
    g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
  }
  if (error == nullptr) return {};
  std::string text = std::string(error->message) + " (os error " + std::to_string(error->code) + ")";
  g_error_free(error);
  return fail(text);
}

}  // namespace velinto::platform
