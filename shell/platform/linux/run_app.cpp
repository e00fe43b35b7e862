#include "shell/platform/linux/run_app.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "shell/app_origin.h"
#include "shell/assets/asset_server.h"
#include "shell/assets/embedded.h"
#include "shell/bridge.h"
#include "shell/commands/signin.h"
#include "shell/drive_override.h"
#include "shell/platform/known_folders.h"
#include "shell/platform/linux/app_icon.h"
#include "shell/platform/linux/gtk_desktop.h"
#include "shell/platform/linux/gio_link_opener.h"
#include "shell/platform/linux/gtk_file_dialogs.h"
#include "shell/platform/linux/libsecret_store.h"
#include "shell/platform/linux/main_thread.h"
#include "shell/platform/linux/main_view.h"
#include "shell/platform/linux/notification_area.h"
#include "shell/platform/linux/startup_trace_view.h"
#include "shell/platform/process_start.h"
#include "shell/platform/single_instance.h"
#include "shell/startup.h"
#include "shell/startup_trace.h"
#include "shell/tray/second_launch.h"
#include "shell/tray/tray.h"
#include "shell/worker_pool.h"

namespace velinto::platform {

namespace {

// Enough for slow commands (dialogs, network, the sign-in wait) not to starve the rest.
constexpr std::size_t kWorkerThreads = 8;

int startup_failed(std::string_view cause) {
  std::cerr << startup_failure_text(cause) << std::endl;
  return 1;
}

Handover this_launch(int argc, char** argv) {
  Handover handover;
  for (int i = 0; i < argc; ++i) handover.args.emplace_back(argv[i]);
  std::error_code ec;
  handover.cwd = std::filesystem::current_path(ec).string();
  return handover;
}

}  // namespace

int run_app(int argc, char** argv) {
  const LaunchArguments args = parse_launch_arguments(argc, argv);
  const EnvLookup env = process_environment();

  // One instance per user: a later launch hands over its arguments and ends here,
  // before anything needs a display.
  const std::filesystem::path runtime_folder = instance_folder(env, build_config().identifier);
  auto claim = claim_single_instance(runtime_folder, this_launch(argc, argv));
  if (!claim) return startup_failed(claim.error());
  if (claim->handed_over()) return 0;
  if (args.quit) return 0;

  const KnownFolders folders = known_folders();
  auto built = build_shell({kBrandRecordJson, build_config(), folders, env});
  if (!built) return startup_failed(built.error());
  std::unique_ptr<Shell> shell = std::move(*built);
  if (shell->local_mode) std::cout << notes_folder_log_line(*shell) << std::endl;

  auto bundle = assets::Bundle::parse(assets::embedded_blob());
  if (!bundle) return startup_failed("gömülü uygulama okunamadı: " + bundle.error());
  // Drive settings given from outside for a test run also open the page's connections to them.
  const std::optional<DriveOverride>& drive = shell->outside.drive;
  const assets::AssetServer asset_server(std::move(*bundle),
                                         drive ? std::span<const std::string>(drive->origins)
                                               : std::span<const std::string>());

  // The program's name is the application identifier, whatever the file is called: it is
  // the window's class on X11 and its application id on Wayland, which the desktop matches
  // with the installed desktop entry of the same name (its icon, its launcher).
  const std::string& app_id = build_config().identifier;
  g_set_prgname(app_id.c_str());
  // What people see (screen readers, dialogs) stays the product's name.
  g_set_application_name(shell->app_name.c_str());
  if (!gtk_init_check(&argc, &argv)) return startup_failed("ekran açılamadı (DISPLAY)");
  // GTK's start made the class the capitalised program name: windows made from here on
  // carry the identifier as it is.
  gdk_set_program_class(app_id.c_str());

  const AppIcon icon = find_app_icon(app_id, asset_server, runtime_folder);
  NotificationArea notification_area = set_up_notification_area(*shell, icon, folders.config_home / "autostart");

  auto workers = std::make_unique<WorkerPool>(kWorkerThreads);
  auto run_async = [pool = workers.get()](std::function<void()> task) { pool->post(std::move(task)); };
  Shell* shell_ptr = shell.get();
  const bridge::Dispatcher dispatcher(bridge::command_table(), bridge::main_capability(),
                                      std::string(kAppOrigin), [shell_ptr] { return shell_ptr; },
                                      run_async);

  AppScheme scheme{.assets = &asset_server, .dispatcher = &dispatcher, .shell = shell_ptr,
                   .run_async = run_async};
  const bool automation = args.automation && shell->outside.in_force();
  const std::optional<double> trace_start =
      shell->outside.startup_trace ? process_start_epoch_ms() : std::nullopt;
  WebKitWebView* view = create_main_view(
      {.data_folder = shell->app_data_folder / "webview",
       .automation = automation,
       .app_name = shell->app_name,
       .version = build_config().version,
       .trace_start_epoch_ms = trace_start,
       .drive_script = drive ? std::optional(drive_override_script(*drive)) : std::nullopt},
      &scheme);
  GtkDesktop desktop(GTK_WIDGET(view), shell->app_name,
                     shell->app_data_folder / std::string(kWindowStateFileName));
  shell->desktop = &desktop;
  desktop.set_icon(icon);
  desktop.on_close_request([shell_ptr, shortcut = notification_area.shortcut, tray_shown = notification_area.icon != nullptr] {
    return tray::on_close_request(*shell_ptr, shortcut, tray_shown);
  });
  GtkFileDialogs dialogs([&desktop] {
    return desktop.has_main_window() ? GTK_WINDOW(desktop.window()) : nullptr;
  });
  shell->dialogs = &dialogs;
  GioLinkOpener links;
  shell->links = &links;
  LibsecretStore secrets(app_id + ".KasaAnahtari");
  shell->secrets = &secrets;
  desktop.present_at_start(!args.minimized);
  if (trace_start) print_startup_milestone(kWindowCreated, *trace_start);

  claim->primary->listen([shell_ptr](Handover handover) {
    run_on_main_thread([shell_ptr, handover = std::move(handover)] {
      tray::handle_second_launch(*shell_ptr, handover.args);
    });
  });

  gtk_main();
  // Commands still running finish (a write in flight completes); then nothing else uses
  // the window or the dialogs.
  dialogs.event_loop_ended();
  // A sign-in wait would hold its worker for up to five minutes: end it now.
  commands::oauth_iptal(*shell);
  workers.reset();
  // Only now may a new launch become the instance: nothing of ours writes any more.
  claim->primary.reset();
  shell->desktop = nullptr;
  shell->dialogs = nullptr;
  shell->links = nullptr;
  shell->secrets = nullptr;
  return desktop.exit_code();
}

}  // namespace velinto::platform
