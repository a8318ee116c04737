#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

class Object;

// A named operation of an object, callable with the control that sent it.
using Action = std::function<void(Object* sender)>;

// Root of everything an interface description can create or connect: views,
// view controllers and the application delegate. Objects are always held by
// std::shared_ptr so that timers and callbacks can keep weak references.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // Outlet connection by name, as the interface-description loader does it.
    // Returns false when the object has no outlet of that name.
    virtual bool setOutlet(std::string_view name, const std::shared_ptr<Object>& value);

    // The object's named actions (its one action table). An empty Action
    // means the object has no action of that name.
    virtual Action actionNamed(std::string_view name);

    std::weak_ptr<Object> weakSelf() { return weak_from_this(); }
};

}
