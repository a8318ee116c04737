#pragma once

#include "Object.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace kit {

// The one way an outlet takes an object: `value` must be a T, or nothing
// (which clears the outlet); then `set` gets it. False for an object of
// another kind, which leaves the outlet as it was.
template<typename T, typename Set> bool connectOutlet(const std::shared_ptr<Object>& value, Set&& set)
{
    auto typed = std::dynamic_pointer_cast<T>(value);
    if (!typed && value)
        return false;
    set(std::move(typed));
    return true;
}

// One named outlet of an owner.
template<typename Owner> struct NamedOutlet {
    std::string_view name;
    bool (*connect)(Owner& owner, const std::shared_ptr<Object>& value);
};

namespace detail {
template<typename> struct OutletMember;
// A field.
template<typename O, typename T> struct OutletMember<std::shared_ptr<T> O::*> {
    using Owner = O;
    template<auto Field> static bool connect(Owner& owner, const std::shared_ptr<Object>& value)
    {
        return connectOutlet<T>(value, [&](std::shared_ptr<T> typed) { owner.*Field = std::move(typed); });
    }
};
// A setter.
template<typename O, typename T> struct OutletMember<void (O::*)(std::shared_ptr<T>)> {
    using Owner = O;
    template<auto Setter> static bool connect(Owner& owner, const std::shared_ptr<Object>& value)
    {
        return connectOutlet<T>(value, [&](std::shared_ptr<T> typed) { (owner.*Setter)(std::move(typed)); });
    }
};
}

// An entry of an outlet table from a std::shared_ptr field or a setter that
// takes one; the outlet's type is the field's.
//   kit::outlet<&FlipsideViewController::m_scoreLbl>("scoreLbl")
template<auto Member> constexpr auto outlet(std::string_view name)
{
    using Traits = detail::OutletMember<decltype(Member)>;
    return NamedOutlet<typename Traits::Owner> { name, &Traits::template connect<Member> };
}

// Connects the outlet of `table` named `name`: whether it took `value`, or
// nothing when the table has no outlet of that name.
template<typename Owner>
std::optional<bool> connectOutlet(std::type_identity_t<std::span<const NamedOutlet<Owner>>> table, Owner& owner,
    std::string_view name, const std::shared_ptr<Object>& value)
{
    for (const auto& entry : table) {
        if (entry.name == name)
            return entry.connect(owner, value);
    }
    return std::nullopt;
}

}
