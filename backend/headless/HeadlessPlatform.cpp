#include "HeadlessPlatform.h"

#include <cairo.h>
#include <cmath>
#include <filesystem>

namespace backend {

HeadlessPlatform::HeadlessPlatform(float scale)
    : m_scale(scale > 0 ? scale : 1)
{
}

HeadlessPlatform::~HeadlessPlatform()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::optional<kit::Event> HeadlessPlatform::waitEvent(double deadline)
{
    if (!m_events.empty()) {
        kit::Event event = m_events.front();
        m_events.pop_front();
        return event;
    }
    if (std::isinf(deadline) && deadline > 0) {
        kit::Event quit;
        quit.type = kit::Event::Type::Quit;
        return quit;
    }
    if (deadline > m_clock.now())
        m_clock.setNow(deadline);
    return std::nullopt;
}

cairo_surface_t* HeadlessPlatform::beginFrame()
{
    if (!m_surface) {
        kit::Size size = screenSize();
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(size.width * m_scale)),
            static_cast<int>(std::lround(size.height * m_scale)));
    }
    return m_surface;
}

void HeadlessPlatform::playSound(const std::string& path)
{
    std::error_code error;
    std::filesystem::path file(path);
    m_sounds.push_back({ path, file.stem().string(), m_clock.now(), std::filesystem::is_regular_file(file, error) });
}

void HeadlessPlatform::clearRecords()
{
    m_sounds.clear();
    m_vibrationTimes.clear();
    m_soundPreparations.clear();
}

}
