// The web-view helper: a small GTK 3 + WebKit2GTK process that the editor starts and
// shows inside its window through XEmbed (a GtkPlug). It speaks the frame protocol of
// PipeProtocol.h over two inherited pipe descriptors and exits as soon as the editor's
// end of the pipe closes, so a closed window or a crashed host leaves nothing behind.
//
//   tarovin-webview-helper --in FD --out FD --parent PID [--no-bridge]

#include "Bootstrap.h"
#include "PipeProtocol.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <thread>

namespace
{
using webview::pipe::FrameReader;
using webview::pipe::FrameWriter;
using webview::pipe::ToEditor;
using webview::pipe::ToHelper;

constexpr const char* pageRoot = "juce://juce.backend/";
constexpr const char* messageChannel = "tarovin";

int inFd = -1;
int outFd = -1;
bool withBridge = true;
WebKitWebView* view = nullptr;

std::map<uint32_t, WebKitURISchemeRequest*> pendingRequests;
uint32_t nextRequestId = 1;

// Frames read by the reader thread wait here for the GTK main thread, in arrival order.
std::mutex incomingLock;
std::deque<std::string> incoming;
bool drainScheduled = false;
bool peerClosed = false;

bool isPageAddress (const char* uri) { return uri != nullptr && g_str_has_prefix (uri, pageRoot); }

void sendToEditor (FrameWriter& frame)
{
    const auto& bytes = frame.finish();
    if (! webview::pipe::writeAll (outFd, bytes.data(), bytes.size()))
        gtk_main_quit(); // the editor is gone
}

void sendText (ToEditor kind, const char* text)
{
    FrameWriter frame ((uint8_t) kind);
    frame.text (text != nullptr ? std::string (text) : std::string());
    sendToEditor (frame);
}

//==============================================================================
// Links the user follows leave the plug-in window for the user's browser. The address
// goes to xdg-open as one argument; no shell ever sees it.
bool isExternalWebAddress (const char* uri)
{
    if (! (g_str_has_prefix (uri, "https://") || g_str_has_prefix (uri, "http://")
           || g_str_has_prefix (uri, "mailto:")))
        return false;
    for (auto* p = uri; *p != 0; ++p)
        if ((unsigned char) *p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

void openExternally (const char* uri)
{
    gchar* argv[] = { (gchar*) "xdg-open", (gchar*) uri, nullptr };
    GError* error = nullptr;
    const auto flags = (GSpawnFlags) (G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    if (! g_spawn_async (nullptr, argv, nullptr, flags, nullptr, nullptr, nullptr, &error))
    {
        std::fprintf (stderr, "tarovin-webview-helper: cannot open %s: %s\n", uri, error->message);
        g_error_free (error);
    }
}

gboolean onDecidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;

    auto* action =
        webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
    const char* uri = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));

    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isPageAddress (uri))
    {
        webkit_policy_decision_use (decision);
        return TRUE;
    }

    const bool followedByUser =
        webkit_navigation_action_get_navigation_type (action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
        || (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && webkit_navigation_action_is_user_gesture (action));
    if (uri != nullptr && followedByUser && isExternalWebAddress (uri))
        openExternally (uri);

    webkit_policy_decision_ignore (decision);
    sendText (ToEditor::refused, uri);
    return TRUE;
}

void onLoadChanged (WebKitWebView* v, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_FINISHED)
        sendText (ToEditor::loaded, webkit_web_view_get_uri (v));
}

void onWebProcessGone (WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer)
{
    // The page's process crashed: bring the page back rather than leave a dead window.
    webkit_web_view_reload (v);
}

gboolean onContextMenu (WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer)
{
    // Text fields keep cut, copy and paste; elsewhere the menu would only offer navigation.
    return webkit_hit_test_result_context_is_editable (hit) ? FALSE : TRUE;
}

bool isSameOrInside (Display* display, Window window, Window ancestor)
{
    // None and PointerRoot are no windows of ours.
    for (int depth = 0; window != None && window != PointerRoot && depth < 64; ++depth)
    {
        if (window == ancestor)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            return false;
        window = parent;
    }
    return false;
}

/** Moves the X keyboard focus into the plug when it is on a window outside it. */
void takeXFocus (GtkPlug* plug)
{
    auto* window = gtk_widget_get_window (GTK_WIDGET (plug));
    if (window == nullptr || ! gtk_plug_get_embedded (plug))
        return;

    // A window of another client can go at any moment: its errors are caught, not fatal.
    auto* gdkDisplay = gdk_window_get_display (window);
    gdk_x11_display_error_trap_push (gdkDisplay);
    Display* display = GDK_WINDOW_XDISPLAY (window);
    const Window own = GDK_WINDOW_XID (window);
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    if (! isSameOrInside (display, focus, own))
        XSetInputFocus (display, own, RevertToParent, CurrentTime);
    XFlush (display); // before the page sees the click and a test starts typing
    gdk_x11_display_error_trap_pop_ignored (gdkDisplay);
}

//==============================================================================
// File drags out of the window. The page decides that a press has become a drag and
// the editor asks for it; by then the press went to the page, so the latest button-1
// event is kept here to begin the toolkit's drag from (it carries the device and the
// time the pointer grab needs).
GdkEvent* lastPress = nullptr;
GtkWidget* dragSource = nullptr;
std::string dragUri;

void keepPress (GdkEvent* event)
{
    if (lastPress != nullptr)
        gdk_event_free (lastPress);
    lastPress = event != nullptr ? gdk_event_copy (event) : nullptr;
}

gboolean onPointerButton (GtkWidget*, GdkEventButton* event, gpointer)
{
    if (event->button == 1)
        keepPress (event->type == GDK_BUTTON_PRESS ? (GdkEvent*) event : nullptr);
    return FALSE;
}

gboolean onPointerMotion (GtkWidget*, GdkEventMotion* event, gpointer)
{
    if (lastPress != nullptr && (event->state & GDK_BUTTON1_MASK) != 0)
        keepPress ((GdkEvent*) event);
    return FALSE;
}

bool buttonOneHeld()
{
    if (lastPress == nullptr)
        return false;
    auto* device = gdk_event_get_device (lastPress);
    auto* window = gdk_event_get_window (lastPress);
    if (device == nullptr || window == nullptr)
        return false;
    GdkModifierType mask {};
    gdk_window_get_device_position (window, device, nullptr, nullptr, &mask);
    return (mask & GDK_BUTTON1_MASK) != 0;
}

void onDragDataGet (GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    if (dragUri.empty())
        return;
    gchar* uris[] = { (gchar*) dragUri.c_str(), nullptr };
    gtk_selection_data_set_uris (data, uris);
}

void onDragEnd (GtkWidget*, GdkDragContext*, gpointer)
{
    // The drag's grab took the button's release from the page, which would go on taking
    // the button as held (and see no next press): it gets a release where the pointer is.
    auto* window = view != nullptr ? gtk_widget_get_window (GTK_WIDGET (view)) : nullptr;
    auto* device = lastPress != nullptr ? gdk_event_get_device (lastPress) : nullptr;
    if (window != nullptr && device != nullptr)
    {
        auto* release = gdk_event_new (GDK_BUTTON_RELEASE);
        auto& b = release->button;
        b.window = GDK_WINDOW (g_object_ref (window));
        b.send_event = TRUE;
        b.time = gtk_get_current_event_time();
        b.button = 1;
        b.state = GDK_BUTTON1_MASK;
        gdk_window_get_device_position_double (window, device, &b.x, &b.y, nullptr);
        gdk_device_get_position_double (device, nullptr, &b.x_root, &b.y_root);
        gdk_event_set_device (release, device);
        gtk_widget_event (GTK_WIDGET (view), release);
        gdk_event_free (release);
    }
    keepPress (nullptr);
}

bool beginFileDrag (const std::string& path)
{
    if (dragSource == nullptr || ! buttonOneHeld() || ! g_path_is_absolute (path.c_str()))
        return false;
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri (path.c_str(), nullptr, &error);
    if (uri == nullptr)
    {
        g_error_free (error);
        return false;
    }
    dragUri = uri;
    g_free (uri);

    // A file is only ever copied out: the host must never move or delete it.
    static const GtkTargetEntry uriList[] = { { (gchar*) "text/uri-list", 0, 0 } };
    auto* targets = gtk_target_list_new (uriList, 1);
    auto* context = gtk_drag_begin_with_coordinates (dragSource, targets, GDK_ACTION_COPY, 1, lastPress, -1, -1);
    gtk_target_list_unref (targets);
    if (context == nullptr)
        return false;
    gtk_drag_set_icon_name (context, "audio-x-generic", 16, 16);
    return true;
}

void startDrag (FrameReader& in)
{
    uint32_t id = 0;
    std::string path;
    if (! in.u32 (id))
        return;
    const bool began = in.text (path) && beginFileDrag (path);
    FrameWriter answer ((uint8_t) ToEditor::dragBegun);
    answer.u32 (id).u8 (began ? 1 : 0);
    sendToEditor (answer);
}

gboolean onButtonPress (GtkWidget*, GdkEventButton*, gpointer plugWidget)
{
    // The embedder can tell the plug that it has the keyboard focus while the X focus
    // stays on a window of the embedder's own: the page then shows a focused field that
    // no key reaches. A click in the page means the user wants to type there, so the
    // plug takes the X focus when it is elsewhere. The click goes on to the page.
    takeXFocus (GTK_PLUG (plugWidget));
    return FALSE;
}

void focusPage (GtkWidget* plug, GtkWidget* view)
{
    // Activated without a click, the embedder passes the focus in but nothing inside the
    // plug holds it: the page takes it, so its computer keys play at once.
    if (! gtk_widget_has_focus (view))
        gtk_widget_grab_focus (view);
    takeXFocus (GTK_PLUG (plug));
}

void onPlugActive (GObject* plug, GParamSpec*, gpointer view)
{
    if (gtk_window_has_toplevel_focus (GTK_WINDOW (plug)))
        focusPage (GTK_WIDGET (plug), GTK_WIDGET (view));
}

gboolean onPlugFocusIn (GtkWidget* plug, GdkEventFocus*, gpointer view)
{
    focusPage (plug, GTK_WIDGET (view));
    return FALSE;
}

void onScriptMessage (WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    // Only our own page talks to the editor.
    if (! isPageAddress (webkit_web_view_get_uri (view)))
        return;

    auto* value = webkit_javascript_result_get_js_value (result);
    if (! jsc_value_is_string (value))
        return;

    gchar* text = jsc_value_to_string (value);
    sendText (ToEditor::pageMessage, text);
    g_free (text);
}

//==============================================================================
void onSchemeRequest (WebKitURISchemeRequest* request, gpointer)
{
    if (! isPageAddress (webkit_uri_scheme_request_get_uri (request)))
    {
        GError* error = g_error_new_literal (G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
        webkit_uri_scheme_request_finish_error (request, error);
        g_error_free (error);
        return;
    }

    const auto id = nextRequestId++;
    pendingRequests[id] = WEBKIT_URI_SCHEME_REQUEST (g_object_ref (request));

    FrameWriter frame ((uint8_t) ToEditor::resourceRequest);
    const char* path = webkit_uri_scheme_request_get_path (request);
    frame.u32 (id).text (path != nullptr ? std::string (path) : std::string());
    sendToEditor (frame);
}

void answerRequest (FrameReader& in)
{
    uint32_t id = 0;
    uint8_t found = 0;
    std::string mime, data;
    if (! (in.u32 (id) && in.u8 (found) && in.text (mime) && in.text (data)))
        return;

    auto it = pendingRequests.find (id);
    if (it == pendingRequests.end())
        return;
    auto* request = it->second;
    pendingRequests.erase (it);

    if (! found)
    {
        mime = "text/plain";
        data.clear();
    }

    auto* bytes = g_bytes_new (data.data(), data.size());
    auto* stream = g_memory_input_stream_new_from_bytes (bytes);
    auto* response = webkit_uri_scheme_response_new (stream, (gint64) data.size());
    webkit_uri_scheme_response_set_content_type (response, mime.c_str());
    webkit_uri_scheme_response_set_status (response, found ? 200 : 404, found ? "OK" : "Not Found");
    webkit_uri_scheme_request_finish_with_response (request, response);

    g_object_unref (response);
    g_object_unref (stream);
    g_bytes_unref (bytes);
    g_object_unref (request);
}

//==============================================================================
void onEvaluated (GObject* source, GAsyncResult* result, gpointer callIdPointer)
{
    const auto callId = (uint32_t) GPOINTER_TO_UINT (callIdPointer);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish (WEBKIT_WEB_VIEW (source), result, &error);

    FrameWriter frame ((uint8_t) ToEditor::evaluated);
    frame.u32 (callId);
    if (value == nullptr)
    {
        frame.u8 (0).text (error != nullptr ? std::string (error->message) : std::string ("evaluation failed"));
        if (error != nullptr)
            g_error_free (error);
    }
    else
    {
        gchar* json = jsc_value_is_undefined (value) ? nullptr : jsc_value_to_json (value, 0);
        frame.u8 (1).text (json != nullptr ? std::string (json) : std::string ("null"));
        g_free (json);
        g_object_unref (value);
    }
    sendToEditor (frame);
}

void evaluate (FrameReader& in)
{
    uint32_t callId = 0;
    std::string script;
    if (! (in.u32 (callId) && in.text (script)))
        return;

    webkit_web_view_evaluate_javascript (view,
                                         script.data(),
                                         (gssize) script.size(),
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         callId != 0 ? onEvaluated : nullptr,
                                         GUINT_TO_POINTER (callId));
}

void handleFrame (const std::string& body)
{
    FrameReader in (body);
    switch ((ToHelper) in.kind())
    {
        case ToHelper::navigate:
        {
            std::string url;
            if (in.text (url))
                webkit_web_view_load_uri (view, url.c_str()); // the policy check still applies
            break;
        }
        case ToHelper::evaluate:
            evaluate (in);
            break;
        case ToHelper::resource:
            answerRequest (in);
            break;
        case ToHelper::ping:
        {
            // Answered here, on the main loop, so a helper whose loop is stuck stays silent.
            FrameWriter alive ((uint8_t) ToEditor::alive);
            sendToEditor (alive);
            break;
        }
        case ToHelper::startDrag:
            startDrag (in);
            break;
        case ToHelper::quit:
            gtk_main_quit();
            break;
        default:
            break;
    }
}

gboolean drainIncoming (gpointer)
{
    std::deque<std::string> batch;
    bool closed = false;
    {
        std::lock_guard<std::mutex> lock (incomingLock);
        batch.swap (incoming);
        drainScheduled = false;
        closed = peerClosed;
    }

    for (auto& body : batch)
        handleFrame (body);

    if (closed)
        gtk_main_quit();
    return G_SOURCE_REMOVE;
}

void readFrames()
{
    std::string body;
    for (;;)
    {
        const auto status = webview::pipe::readFrame (inFd, body);
        std::lock_guard<std::mutex> lock (incomingLock);
        if (status == webview::pipe::ReadStatus::ok)
            incoming.push_back (std::move (body));
        else
            peerClosed = true;

        if (! drainScheduled)
        {
            drainScheduled = true;
            g_idle_add_full (G_PRIORITY_DEFAULT, drainIncoming, nullptr, nullptr);
        }
        if (peerClosed)
            return;
    }
}

//==============================================================================
WebKitWebView* createView()
{
    auto* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme (context, "juce", onSchemeRequest, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure (webkit_web_context_get_security_manager (context), "juce");

    auto* content = webkit_user_content_manager_new();
    if (withBridge)
    {
        // The handler is connected before the bootstrap can ever run, so no early message is lost.
        const auto signal = std::string ("script-message-received::") + messageChannel;
        g_signal_connect (content, signal.c_str(), G_CALLBACK (onScriptMessage), nullptr);
        webkit_user_content_manager_register_script_message_handler (content, messageChannel);

        auto* script = webkit_user_script_new (webview::helper::bootstrapScript,
                                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               nullptr,
                                               nullptr);
        webkit_user_content_manager_add_script (content, script);
        webkit_user_script_unref (script);
    }

    auto* v = WEBKIT_WEB_VIEW (
        g_object_new (WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref (content);
    g_object_unref (context);

    auto* settings = webkit_web_view_get_settings (v);
    webkit_settings_set_javascript_can_open_windows_automatically (settings, FALSE);
    webkit_settings_set_enable_developer_extras (settings, g_getenv ("TAROVIN_WEBVIEW_INSPECTOR") != nullptr);
    webkit_settings_set_enable_back_forward_navigation_gestures (settings, FALSE);

    g_signal_connect (v, "decide-policy", G_CALLBACK (onDecidePolicy), nullptr);
    g_signal_connect (v, "load-changed", G_CALLBACK (onLoadChanged), nullptr);
    g_signal_connect (v, "web-process-terminated", G_CALLBACK (onWebProcessGone), nullptr);
    g_signal_connect (v, "context-menu", G_CALLBACK (onContextMenu), nullptr);
    return v;
}

int parseFd (const char* text)
{
    char* end = nullptr;
    const long v = std::strtol (text, &end, 10);
    return (end != text && *end == 0 && v >= 0 && v < 65536) ? (int) v : -1;
}
} // namespace

int main (int argc, char** argv)
{
    long parent = -1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (name == "--no-bridge")
            withBridge = false;
        else if (name == "--in")
            inFd = parseFd (value), ++i;
        else if (name == "--out")
            outFd = parseFd (value), ++i;
        else if (name == "--parent")
            parent = std::strtol (value, nullptr, 10), ++i;
    }

    if (inFd < 0 || outFd < 0)
    {
        std::fprintf (stderr,
                      "usage: tarovin-webview-helper --in FD --out FD [--parent PID]\n"
                      "Started by the Tarovin editor; not meant to be run by hand.\n");
        return 2;
    }

    // End with the editor's process even if the pipe were somehow kept open elsewhere.
    // SIGKILL, because any other signal waits while this process is stopped, and a
    // stopped helper (with its web engine below it) would outlive a crashed host.
    prctl (PR_SET_PDEATHSIG, SIGKILL);
    if (parent > 0 && getppid() != (pid_t) parent)
        return 0;
    std::signal (SIGPIPE, SIG_IGN);

    // XEmbed is an X11 protocol; the host's window is an X11 window too.
    gdk_set_allowed_backends ("x11");
    if (! gtk_init_check (&argc, &argv))
    {
        std::fprintf (stderr, "tarovin-webview-helper: no X11 display\n");
        return 3;
    }

    view = createView();
    auto* plug = gtk_plug_new (0);
    gtk_container_add (GTK_CONTAINER (plug), GTK_WIDGET (view));
    g_signal_connect (plug, "destroy", G_CALLBACK (gtk_main_quit), nullptr);
    g_signal_connect (view, "button-press-event", G_CALLBACK (onButtonPress), plug);
    g_signal_connect (plug, "notify::has-toplevel-focus", G_CALLBACK (onPlugActive), view);
    g_signal_connect (plug, "focus-in-event", G_CALLBACK (onPlugFocusIn), view);
    g_signal_connect (view, "button-press-event", G_CALLBACK (onPointerButton), nullptr);
    g_signal_connect (view, "button-release-event", G_CALLBACK (onPointerButton), nullptr);
    g_signal_connect (view, "motion-notify-event", G_CALLBACK (onPointerMotion), nullptr);
    // The plug, not the web view, is the drag's source: the web view answers for drags of its own.
    dragSource = GTK_WIDGET (plug);
    g_signal_connect (plug, "drag-data-get", G_CALLBACK (onDragDataGet), nullptr);
    g_signal_connect (plug, "drag-end", G_CALLBACK (onDragEnd), nullptr);
    gtk_widget_show_all (plug);

    std::thread reader (readFrames);
    reader.detach();

    FrameWriter ready ((uint8_t) ToEditor::plugReady);
    ready.u64 ((uint64_t) gtk_plug_get_id (GTK_PLUG (plug)));
    sendToEditor (ready);

    gtk_main();

    // Skip the toolkit's teardown: the process is ending and the pipe is already gone.
    std::fflush (stderr);
    _exit (0);
}
