#include "InterfaceLoader.h"

#include "Button.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "Paths.h"
#include "ScrollView.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kit {

using nlohmann::json;

namespace {

std::map<std::string, InterfaceLoader::Factory>& registry()
{
    static std::map<std::string, InterfaceLoader::Factory> classes = [] {
        std::map<std::string, InterfaceLoader::Factory> builtIn;
        builtIn["View"] = [] { return std::make_shared<View>(); };
        builtIn["Label"] = [] { return std::make_shared<Label>(); };
        builtIn["ImageView"] = [] { return std::make_shared<ImageView>(); };
        builtIn["Button"] = [] { return std::make_shared<Button>(); };
        builtIn["ScrollView"] = [] { return std::make_shared<ScrollView>(); };
        builtIn["Window"] = [] { return std::make_shared<Window>(); };
        builtIn["ViewController"] = [] { return std::make_shared<ViewController>(); };
        return builtIn;
    }();
    return classes;
}

// A description that does not follow the format; caught in loadFromString
// and reported on one log line.
struct Malformed {
    std::string reason;
};

float number(const json& value, const char* what)
{
    if (!value.is_number())
        throw Malformed { std::string(what) + " must be a number" };
    return value.get<float>();
}

bool boolean(const json& value, const char* what)
{
    if (!value.is_boolean())
        throw Malformed { std::string(what) + " must be true or false" };
    return value.get<bool>();
}

// By value: callers pass temporaries such as o.value("class", json()).
std::string text(const json& value, const char* what)
{
    if (!value.is_string())
        throw Malformed { std::string(what) + " must be a string" };
    return value.get<std::string>();
}

std::vector<float> numbers(const json& value, size_t count, const char* what)
{
    if (!value.is_array() || value.size() != count)
        throw Malformed { std::string(what) + " must be an array of " + std::to_string(count) + " numbers" };
    std::vector<float> result;
    for (const auto& item : value)
        result.push_back(number(item, what));
    return result;
}

Rect rect(const json& value, const char* what)
{
    auto v = numbers(value, 4, what);
    return { v[0], v[1], v[2], v[3] };
}

Color color(const json& value, const char* what)
{
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s == "clear")
            return Color::clear();
        if (s == "white")
            return Color::white();
        if (s == "black")
            return Color::black();
        bool hex
            = s.size() >= 7 && s[0] == '#' && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (hex && (s.size() == 7 || s.size() == 9)) {
            unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
            if (s.size() == 7)
                return Color::hex(static_cast<unsigned>(v));
            return Color::hex(static_cast<unsigned>(v >> 8), static_cast<float>(v & 0xff) / 255.0f);
        }
        throw Malformed { std::string(what) + ": unknown colour \"" + s + "\"" };
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        auto v = numbers(value, value.size(), what);
        return Color::rgba(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1);
    }
    throw Malformed { std::string(what) + " must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]" };
}

Font font(const json& value)
{
    if (!value.is_object())
        throw Malformed { "font must be an object" };
    float size = value.contains("size") ? number(value["size"], "font size") : 17;
    bool bold = value.contains("bold") && boolean(value["bold"], "font bold");
    if (value.contains("name")) {
        Font f = Font::named(text(value["name"], "font name"), size);
        if (bold)
            f.bold = true;
        return f;
    }
    return bold ? Font::boldSystemFont(size) : Font::systemFont(size);
}

// Fonts may be given as "font": {...}, "systemFont": 17 or "boldSystemFont": 17.
bool fontFrom(const json& object, Font& out)
{
    if (object.contains("font")) {
        out = font(object["font"]);
        return true;
    }
    if (object.contains("systemFont")) {
        out = Font::systemFont(number(object["systemFont"], "systemFont"));
        return true;
    }
    if (object.contains("boldSystemFont")) {
        out = Font::boldSystemFont(number(object["boldSystemFont"], "boldSystemFont"));
        return true;
    }
    return false;
}

TextAlignment alignment(const json& value)
{
    std::string s = text(value, "textAlignment");
    if (s == "left")
        return TextAlignment::Left;
    if (s == "center")
        return TextAlignment::Center;
    if (s == "right")
        return TextAlignment::Right;
    throw Malformed { "textAlignment must be left, center or right" };
}

std::shared_ptr<Image> image(const json& value, const char* what)
{
    std::string name = text(value, what);
    return name.empty() ? nullptr : Image::named(name);
}

void applyViewProperties(View& view, const json& o)
{
    if (o.contains("frame"))
        view.setFrame(rect(o["frame"], "frame"));
    if (o.contains("backgroundColor"))
        view.setBackgroundColor(color(o["backgroundColor"], "backgroundColor"));
    if (o.contains("alpha"))
        view.setAlpha(number(o["alpha"], "alpha"));
    if (o.contains("hidden"))
        view.setHidden(boolean(o["hidden"], "hidden"));
    if (o.contains("tag"))
        view.setTag(static_cast<int>(number(o["tag"], "tag")));
    if (o.contains("userInteractionEnabled"))
        view.setUserInteractionEnabled(boolean(o["userInteractionEnabled"], "userInteractionEnabled"));
    if (o.contains("clipsToBounds"))
        view.setClipsToBounds(boolean(o["clipsToBounds"], "clipsToBounds"));
    if (o.contains("translation")) {
        auto t = numbers(o["translation"], 2, "translation");
        view.setTransform(AffineTransform::translation(t[0], t[1]));
    }

    if (auto* label = dynamic_cast<Label*>(&view)) {
        if (o.contains("text"))
            label->setText(text(o["text"], "text"));
        Font f;
        if (fontFrom(o, f))
            label->setFont(f);
        if (o.contains("textColor"))
            label->setTextColor(color(o["textColor"], "textColor"));
        if (o.contains("textAlignment"))
            label->setTextAlignment(alignment(o["textAlignment"]));
        if (o.contains("numberOfLines"))
            label->setNumberOfLines(static_cast<int>(number(o["numberOfLines"], "numberOfLines")));
        if (o.contains("adjustsFontSizeToFitWidth"))
            label->setAdjustsFontSizeToFitWidth(boolean(o["adjustsFontSizeToFitWidth"], "adjustsFontSizeToFitWidth"));
        if (o.contains("minimumFontSize"))
            label->setMinimumFontSize(number(o["minimumFontSize"], "minimumFontSize"));
    }
    if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
        if (o.contains("image")) {
            imageView->setImage(image(o["image"], "image"));
            // An image view without a frame takes its image's size.
            if (!o.contains("frame") && imageView->image())
                imageView->setFrame({ 0, 0, imageView->image()->size().width, imageView->image()->size().height });
        }
    }
    if (auto* button = dynamic_cast<Button*>(&view)) {
        using State = Button::State;
        if (o.contains("title"))
            button->setTitle(text(o["title"], "title"));
        if (o.contains("highlightedTitle"))
            button->setTitle(text(o["highlightedTitle"], "highlightedTitle"), State::Highlighted);
        if (o.contains("titleColor"))
            button->setTitleColor(color(o["titleColor"], "titleColor"));
        if (o.contains("highlightedTitleColor"))
            button->setTitleColor(color(o["highlightedTitleColor"], "highlightedTitleColor"), State::Highlighted);
        if (o.contains("backgroundImage"))
            button->setBackgroundImage(image(o["backgroundImage"], "backgroundImage"));
        if (o.contains("highlightedBackgroundImage"))
            button->setBackgroundImage(
                image(o["highlightedBackgroundImage"], "highlightedBackgroundImage"), State::Highlighted);
        Font f;
        if (fontFrom(o, f))
            button->setTitleFont(f);
    }
    if (auto* scrollView = dynamic_cast<ScrollView*>(&view)) {
        if (o.contains("contentSize")) {
            auto size = numbers(o["contentSize"], 2, "contentSize");
            scrollView->setContentSize({ size[0], size[1] });
        }
        if (o.contains("contentOffset")) {
            auto offset = numbers(o["contentOffset"], 2, "contentOffset");
            scrollView->setContentOffset({ offset[0], offset[1] });
        }
    }
}

class Builder {
public:
    Builder(Object* owner, InterfaceLoader::Result& result)
        : m_owner(owner)
        , m_result(result)
    {
    }

    std::shared_ptr<Object> build(const json& o)
    {
        if (!o.is_object())
            throw Malformed { "every object must be a JSON object" };
        std::string className = text(o.value("class", json()), "class");
        auto& classes = registry();
        auto factory = classes.find(className);
        if (factory == classes.end())
            throw Malformed { "unknown class \"" + className + "\"" };
        std::shared_ptr<Object> object = factory->second();
        if (!object)
            throw Malformed { "class \"" + className + "\" made nothing" };
        if (o.contains("id")) {
            std::string id = text(o["id"], "id");
            if (id == "owner" || m_result.objects.count(id))
                throw Malformed { "id \"" + id + "\" is used twice" };
            m_result.objects[id] = object;
        }
        auto view = std::dynamic_pointer_cast<View>(object);
        if (view)
            applyViewProperties(*view, o);
        if (o.contains("subviews")) {
            if (!view)
                throw Malformed { "\"" + className + "\" is not a view and cannot have subviews" };
            const json& children = o["subviews"];
            if (!children.is_array())
                throw Malformed { "subviews must be an array" };
            for (const auto& child : children) {
                auto childObject = build(child);
                auto childView = std::dynamic_pointer_cast<View>(childObject);
                if (!childView)
                    throw Malformed { "a subview must be a view" };
                view->addSubview(childView);
            }
        }
        return object;
    }

    std::shared_ptr<Object> find(const std::string& id)
    {
        if (id == "owner") {
            if (m_owner)
                return m_owner->weak_from_this().lock();
            return nullptr;
        }
        auto it = m_result.objects.find(id);
        if (it == m_result.objects.end())
            throw Malformed { "no object with id \"" + id + "\"" };
        return it->second;
    }

    Object* findRaw(const std::string& id)
    {
        if (id == "owner") {
            if (!m_owner)
                throw Malformed { "\"owner\" named but the description is loaded without one" };
            return m_owner;
        }
        return find(id).get();
    }

    // "view" on a view controller is its root view; everything else goes
    // through the object's own setters.
    void connect(Object* object, const std::string& outlet, const std::shared_ptr<Object>& value)
    {
        if (outlet == "view") {
            if (auto* controller = dynamic_cast<ViewController*>(object)) {
                auto view = std::dynamic_pointer_cast<View>(value);
                if (!view)
                    throw Malformed { "the \"view\" outlet must name a view" };
                controller->setView(view);
                return;
            }
        }
        if (!object->setOutlet(outlet, value)) {
            Log::write("Interface description: no outlet \"" + outlet + "\" to connect");
            m_result.unconnected.push_back("outlet " + outlet);
        }
    }

private:
    Object* m_owner;
    InterfaceLoader::Result& m_result;
};

}

void InterfaceLoader::registerClass(const std::string& name, Factory factory)
{
    if (factory)
        registry()[name] = std::move(factory);
}

InterfaceLoader::Result InterfaceLoader::load(const std::string& name, Object* owner, Failure failure)
{
    std::string path = Paths::resourceDirectory() + "/interface/" + name + ".json";
    std::ifstream file(path, std::ios::binary);
    Result result;
    if (!file) {
        result.problem = "cannot read " + path;
    } else {
        std::stringstream contents;
        contents << file.rdbuf();
        result = loadFromString(contents.str(), owner, name);
    }
    if (!result.ok && failure == Failure::Logged)
        Log::write("Could not load interface description " + name + ": " + result.problem);
    return result;
}

InterfaceLoader::Result InterfaceLoader::loadFromString(const std::string& source, Object* owner)
{
    auto result = loadFromString(source, owner, "(inline)");
    if (!result.ok)
        Log::write("Could not load interface description (inline): " + result.problem);
    return result;
}

InterfaceLoader::Result InterfaceLoader::loadFromString(
    const std::string& source, Object* owner, const std::string& name)
{
    Result result;
    auto failed = [](std::string problem) {
        Result failure;
        failure.problem = std::move(problem);
        return failure;
    };
    json document = json::parse(source, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return failed("not a JSON object");
    try {
        Builder builder(owner, result);
        if (document.contains("objects")) {
            const json& objects = document["objects"];
            if (!objects.is_array())
                throw Malformed { "objects must be an array" };
            for (const auto& o : objects)
                result.topLevel.push_back(builder.build(o));
        }
        if (document.contains("connections")) {
            const json& connections = document["connections"];
            if (!connections.is_array())
                throw Malformed { "connections must be an array" };
            for (const auto& c : connections) {
                if (!c.is_object())
                    throw Malformed { "every connection must be an object" };
                Object* from = builder.findRaw(text(c.value("object", json()), "connection object"));
                std::string outlet = text(c.value("outlet", json()), "connection outlet");
                auto to = builder.find(text(c.value("to", json()), "connection to"));
                builder.connect(from, outlet, to);
            }
        }
        if (document.contains("outlets")) {
            const json& outlets = document["outlets"];
            if (!outlets.is_object())
                throw Malformed { "outlets must be an object" };
            if (!owner && !outlets.empty())
                throw Malformed { "outlets given but the description is loaded without an owner" };
            for (const auto& [outlet, id] : outlets.items())
                builder.connect(owner, outlet, builder.find(text(id, "outlet")));
        }
        if (document.contains("actions")) {
            const json& actions = document["actions"];
            if (!actions.is_array())
                throw Malformed { "actions must be an array" };
            for (const auto& a : actions) {
                if (!a.is_object())
                    throw Malformed { "every action must be an object" };
                auto button
                    = std::dynamic_pointer_cast<Button>(builder.find(text(a.value("from", json()), "action from")));
                if (!button)
                    throw Malformed { "actions can only come from buttons" };
                std::string actionName = text(a.value("action", json()), "action name");
                Object* target = builder.findRaw(a.contains("target") ? text(a["target"], "action target") : "owner");
                Action action = target->actionNamed(actionName);
                if (!action) {
                    Log::format("Interface description %s: no action \"%s\"", name.c_str(), actionName.c_str());
                    result.unconnected.push_back("action " + actionName);
                    continue;
                }
                // The button may outlive its target: after that the tap does nothing.
                std::weak_ptr<Object> weakTarget = target->weak_from_this();
                if (weakTarget.expired()) {
                    button->addAction(actionName, std::move(action));
                } else {
                    button->addAction(actionName, [weakTarget, action = std::move(action)](Object* sender) {
                        if (auto alive = weakTarget.lock())
                            action(sender);
                    });
                }
            }
        }
    } catch (const Malformed& error) {
        return failed(error.reason);
    } catch (const json::exception& error) {
        return failed(error.what());
    }
    result.ok = true;
    return result;
}

}
