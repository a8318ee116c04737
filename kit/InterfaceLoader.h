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
// { "objects": [ { "id": "root", "class": "View", "frame": [x, y, w, h], ... ,
//                  "subviews": [ { "id": "score", "class": "Label", ... } ] } ],
//   "connections": [ { "object": "delegate", "outlet": "window", "to": "window" } ],
//   "outlets": { "view": "root", "scoreLbl": "score" },
//   "actions": [ { "from": "pauseButton", "action": "showMenu" } ] }
//
// objects: created in order through the class registry by "class"; "id"
// (optional, unique) names them for the sections below, where "owner" is
// the object the description is loaded for. Top-level objects may be
// non-views (the application delegate, a view controller); views that are
// not top level live in their parent's "subviews".
//
// Properties of every view: "frame", "backgroundColor", "alpha", "hidden",
// "tag", "userInteractionEnabled", "clipsToBounds", "translation": [x, y].
// Label: "text", "textColor", "textAlignment" ("left" | "center" | "right"),
// "numberOfLines", "adjustsFontSizeToFitWidth", "minimumFontSize", and a font.
// ImageView: "image" (a name for Image::named; without a frame the view
// takes the image's size). Button: "title", "highlightedTitle", "titleColor",
// "highlightedTitleColor", "backgroundImage", "highlightedBackgroundImage",
// and a font. ScrollView: "contentSize": [w, h], "contentOffset": [x, y].
// A font is "font": { "name": "Helvetica", "size": 17, "bold": false } (no
// name: the system font), "systemFont": 17 or "boldSystemFont": 17.
// Colours are "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] (0..1), or
// "clear" / "white" / "black".
//
// connections: object.setOutlet(outlet, to) between any two objects (or
// the owner). outlets: owner.setOutlet(name, object); the "view" outlet of
// a view controller sets its view. actions: the target's actionNamed(action)
// (target: "owner" unless "target" names another object) is added to the
// button's touch-up-inside actions under that name; it does nothing once
// the target is gone. Sections are applied in the order objects,
// connections, outlets, actions.
//
// A missing file, bad JSON, an unknown class or id, or a value of the wrong
// type: one log line, ok false. An outlet or action the target does not
// have: a log line, the rest is connected, and the result lists it under
// `unconnected` (a test loads every shipped description and wants none).
class InterfaceLoader {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    // Registers a class that descriptions can name. Toolkit classes (View,
    // Label, ImageView, Button, ScrollView, Window) are registered already.
    static void registerClass(const std::string& name, Factory factory);

    struct Result {
        bool ok { false };
        // Why it is not ok: "cannot read <path>", "unknown class ...".
        std::string problem;
        std::map<std::string, std::shared_ptr<Object>> objects; // by id
        std::vector<std::shared_ptr<Object>> topLevel;
        // The outlets and actions no target took: "outlet scoreLbl",
        // "action showMenu".
        std::vector<std::string> unconnected;
    };
    // Whether a description that cannot be loaded is logged here or left to
    // the caller, who says it in a line of its own.
    enum class Failure {
        Logged,
        Returned
    };

    // Loads resources/interface/<name>.json, connecting outlets and actions to
    // `owner`. A missing or malformed description logs one line (or only
    // gives its problem) and returns ok false.
    static Result load(const std::string& name, Object* owner, Failure failure = Failure::Logged);
    static Result loadFromString(const std::string& json, Object* owner);

private:
    static Result loadFromString(const std::string& json, Object* owner, const std::string& name);
};

}
