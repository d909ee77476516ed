// Fits a web view to the machine's OpenGL: a throwaway GL context yields the renderer's name,
// `acceleration_policy_for` turns that name into a policy, and the policy is applied to the view's
// settings and to the classes its document gets. A failed probe is no error, only a missing name
// for the policy to judge. The log domain has to be defined before GLib's headers are read, or
// `g_debug` would not use it.
#define G_LOG_DOMAIN "glyphery"

#include "platform/gtk/gtk_rendering.h"
#include "platform/gtk/gtk_origin.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "core/shell/rendering_policy.h"

namespace glyphery::platform {

namespace {

// The renderer string of a GL context on the window's display, or nothing without GL.
std::optional<std::string> probe_gl_renderer() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GError* error = nullptr;
  GdkGLContext* context = gdk_display_create_gl_context(display, &error);
  if (!context) {
    g_debug("no GL context: %s", error ? error->message : "unknown error");
    g_clear_error(&error);
    return std::nullopt;
  }
  std::optional<std::string> renderer;
  if (gdk_gl_context_realize(context, &error)) {
    // `glGetString` answers only for the current context, so the name is copied into `renderer`
    // before the context is cleared.
    gdk_gl_context_make_current(context);
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = name;
    gdk_gl_context_clear_current();
  } else {
    g_debug("GL context not realized: %s", error ? error->message : "unknown error");
    g_clear_error(&error);
  }
  g_object_unref(context);
  return renderer;
}

AccelerationPolicy decide_once() {
  const std::optional<std::string> renderer = probe_gl_renderer();
  const AccelerationPolicy policy = acceleration_policy_for(renderer);
  g_debug("GL renderer \"%s\": web view hardware acceleration %s", renderer ? renderer->c_str() : "(none)",
          policy == AccelerationPolicy::never ? "never (software GL; backdrop blur not drawn)" : "platform default");
  return policy;
}

}  // namespace

void apply_rendering_choices(WebKitWebView* view) {
  // A function-local static: the probe runs on the first call, and later views reuse its result.
  static const AccelerationPolicy policy = decide_once();
  // With the other outcome the setting is left untouched, so WebKit's own default stands.
  if (policy == AccelerationPolicy::never) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // The script carries the same policy as the setting, so the page's styles can follow it. It
  // joins the scripts already on the view's content manager and acts only on documents loaded
  // afterwards.
  const std::string script_source = document_classes_script(document_classes("platform-linux", policy));
  const char* allow_list[] = {kGtkInterfaceUrlPattern, nullptr};
  WebKitUserScript* script = webkit_user_script_new(script_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

}  // namespace glyphery::platform
