#include "x11_window.h"

#include <string.h>

Window x11_find_window(Display* display, Window parent, const char* name)
{
    Window root, up, *children = NULL;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = NULL;
        if (XFetchName(display, children[i], &title) && title) {
            if (strcmp(title, name) == 0)
                found = children[i];
            XFree(title);
        }
        if (!found)
            found = x11_find_window(display, children[i], name);
    }
    if (children)
        XFree(children);
    return found;
}
