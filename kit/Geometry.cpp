#include "Geometry.h"

#include <algorithm>

namespace kit {

Rect Rect::intersection(const Rect& other) const
{
    float left = std::max(x(), other.x());
    float top = std::max(y(), other.y());
    float right = std::min(maxX(), other.maxX());
    float bottom = std::min(maxY(), other.maxY());
    if (right <= left || bottom <= top)
        return {};
    return { left, top, right - left, bottom - top };
}

Rect Rect::unionWith(const Rect& other) const
{
    // An empty rectangle adds nothing, so a union can start from {}.
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    float left = std::min(x(), other.x());
    float top = std::min(y(), other.y());
    float right = std::max(maxX(), other.maxX());
    float bottom = std::max(maxY(), other.maxY());
    return { left, top, right - left, bottom - top };
}

}
