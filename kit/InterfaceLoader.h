#pragma once

#include "Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class View;

// Interface descriptions are JSON files resources/interface/<name>.json:
//
// { "objects": [ { "id": "root", "class": "View", "frame": [x, y, w, h],
//                  "backgroundColor": [r, g, b, a] or "#RRGGBB", "alpha": 1, "hidden": false,
//                  "tag": 0, "userInteractionEnabled": true,
//                  class properties: "text", "font": {"name": "Helvetica", "size": 17, "bold": false}
//                  | "systemFont": 17 | "boldSystemFont": 17, "textColor", "textAlignment":
//                  "left|center|right", "numberOfLines", "adjustsFontSizeToFitWidth",
//                  "image": "name.png", "title", "titleColor", "backgroundImage",
//                  "highlightedBackgroundImage", "contentSize": [w, h],
//                  "subviews": [ ... ] } ],
//   "outlets": { "view": "root", "scoreLbl": "score", ... },        outlets of the owner
//   "actions": [ { "from": "pauseButton", "action": "showMenu" } ],  touch-up-inside, owner's actions
//   "connections": [ { "object": "delegate", "outlet": "window", "to": "window" } ]
// }
//
// Top-level objects may also be non-views ("class": "BrelvinAppDelegate",
// "MainViewController", "Window"), created through the class registry; "owner"
// names the loading owner. Views that are not top level live in "subviews".
class InterfaceLoader {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    // Registers a class that descriptions can name. Toolkit classes (View,
    // Label, ImageView, Button, ScrollView, Window) are registered already.
    static void registerClass(const std::string& name, Factory factory);

    struct Result {
        bool ok { false };
        std::map<std::string, std::shared_ptr<Object>> objects; // by id
        std::vector<std::shared_ptr<Object>> topLevel;
    };

    // Loads resources/interface/<name>.json, connecting outlets and actions to
    // `owner`. A missing or malformed description logs one line and returns ok false.
    static Result load(const std::string& name, Object* owner);
    static Result loadFromString(const std::string& json, Object* owner);
};

}
