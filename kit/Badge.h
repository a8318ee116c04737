#pragma once

namespace kit {

// A member that takes a Badge<T> can be called only from T, which alone can
// make one (SerenityOS AK::Badge): narrower than making T a friend.
template<typename T> class Badge {
    friend T;
    Badge() = default;
};

}
