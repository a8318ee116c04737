#pragma once

#include "Object.h"

#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

namespace kit {

// One named action of an owner: the operation runs on the owner with the
// control that sent it.
template<typename Owner> struct NamedAction {
    std::string_view name;
    void (*run)(Owner& owner, Object* sender);
};

namespace detail {
template<typename> struct ActionMember;
template<typename O> struct ActionMember<void (O::*)()> {
    using Owner = O;
    template<auto Operation> static void run(Owner& owner, Object*) { (owner.*Operation)(); }
};
template<typename O, typename Sender> struct ActionMember<void (O::*)(Sender*)> {
    static_assert(std::is_base_of_v<Object, Sender>, "an action's sender is an Object");
    using Owner = O;
    template<auto Operation> static void run(Owner& owner, Object* sender)
    {
        // A sender of another kind arrives as nullptr, as a cast would give it.
        (owner.*Operation)(dynamic_cast<Sender*>(sender));
    }
};
}

// An entry of an action table from a member function: one taking nothing,
// or the sender as any Object type.
//   kit::action<&MainViewController::newGame>("newGame")
template<auto Operation> constexpr auto action(std::string_view name)
{
    using Member = detail::ActionMember<decltype(Operation)>;
    return NamedAction<typename Member::Owner> { name, &Member::template run<Operation> };
}

// The action of `table` named `name`, bound to `owner`; empty when the table
// has none of that name. The action holds the owner weakly: once the owner
// is gone it does nothing, and while it runs the owner is kept alive (an
// action may dismiss the screen it belongs to).
template<typename Owner>
Action actionFrom(std::type_identity_t<std::span<const NamedAction<Owner>>> table, Owner& owner, std::string_view name)
{
    for (const auto& entry : table) {
        if (entry.name != name)
            continue;
        auto run = entry.run;
        std::weak_ptr<Object> weak = owner.weak_from_this();
        return [weak, run](Object* sender) {
            if (auto self = weak.lock())
                run(static_cast<Owner&>(*self), sender);
        };
    }
    return {};
}

}
