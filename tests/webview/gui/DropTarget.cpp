// A window that takes file drops, as a host's track or a file manager would; used by the
// drag-out window test only.
//
//   tarovin-test-drop-target --title T --x X --y Y --report FILE [--copy-to DIR]
//
// It writes "ready" to the report once its window is on screen and "over" when a drag first passes over it. Every drop
// writes, one line each: "actions N" (the actions the source offered, GdkDragAction bits), then "uri U" for each URI
// received. With --copy-to it behaves like a file manager: it opens each URI as a file, copies it into DIR and writes
// "copied PATH" (or "failed U MESSAGE").

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::string reportPath, copyTo;

void report (const std::string& line)
{
    if (auto* f = std::fopen (reportPath.c_str(), "a"))
    {
        std::fprintf (f, "%s\n", line.c_str());
        std::fclose (f);
    }
}

void onReceived (GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint, gpointer)
{
    report ("actions " + std::to_string ((int) gdk_drag_context_get_actions (context)));
    gchar** uris = gtk_selection_data_get_uris (data);
    bool ok = uris != nullptr;
    for (auto** u = uris; u != nullptr && *u != nullptr; ++u)
    {
        report (std::string ("uri ") + *u);
        if (copyTo.empty())
            continue;
        GFile* source = g_file_new_for_uri (*u);
        gchar* name = g_file_get_basename (source);
        gchar* targetPath = g_build_filename (copyTo.c_str(), name, nullptr);
        GFile* target = g_file_new_for_path (targetPath);
        GError* error = nullptr;
        if (g_file_copy (source, target, G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, &error))
            report (std::string ("copied ") + targetPath);
        else
        {
            report (std::string ("failed ") + *u + " " + error->message);
            g_error_free (error);
            ok = false;
        }
        g_object_unref (target);
        g_free (targetPath);
        g_free (name);
        g_object_unref (source);
    }
    g_strfreev (uris);
    report (ok ? "done" : "done with errors"); // the toolkit finishes the drop itself
}
} // namespace

int main (int argc, char** argv)
{
    gdk_set_allowed_backends ("x11");
    gtk_init (&argc, &argv);
    std::string title = "Drop target";
    int x = 0, y = 0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--title")
            title = value;
        else if (name == "--x")
            x = std::atoi (value.c_str());
        else if (name == "--y")
            y = std::atoi (value.c_str());
        else if (name == "--report")
            reportPath = value;
        else if (name == "--copy-to")
            copyTo = value;
    }
    if (reportPath.empty())
        return 2;

    auto* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title (GTK_WINDOW (window), title.c_str());
    gtk_window_set_default_size (GTK_WINDOW (window), 300, 300);
    gtk_window_move (GTK_WINDOW (window), x, y);
    static const GtkTargetEntry uriList[] = { { (gchar*) "text/uri-list", 0, 0 } };
    gtk_drag_dest_set (window, GTK_DEST_DEFAULT_ALL, uriList, 1, GDK_ACTION_COPY);
    g_signal_connect (window, "drag-data-received", G_CALLBACK (onReceived), nullptr);
    // The first time a drag passes over the window, so a test lets go only once it is there.
    g_signal_connect (window,
                      "drag-motion",
                      G_CALLBACK (+[] (GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer)
                                  {
                                      static bool told = false;
                                      if (! told)
                                          report ("over");
                                      told = true;
                                      return FALSE;
                                  }),
                      nullptr);
    g_signal_connect (window,
                      "map-event",
                      G_CALLBACK (+[] (GtkWidget*, GdkEvent*, gpointer)
                                  {
                                      report ("ready");
                                      return FALSE;
                                  }),
                      nullptr);
    g_signal_connect (window, "destroy", G_CALLBACK (gtk_main_quit), nullptr);
    gtk_widget_show_all (window);
    gtk_main();
    return 0;
}
