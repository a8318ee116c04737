#pragma once

#include "Image.h"
#include "View.h"

namespace kit {

// Shows an image scaled to its bounds. Takes no touches by default.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(std::shared_ptr<Image> image); // frame (0, 0, image size)

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);

    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    std::shared_ptr<Image> m_image;
};

}
