#include "ImageView.h"

#include "GraphicsContext.h"

namespace kit {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image)
    : View(Rect { 0, 0, image ? image->size().width : 0, image ? image->size().height : 0 })
    , m_image(std::move(image))
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::drawRect(GraphicsContext& context, const Rect&)
{
    if (m_image && !m_image->isEmpty())
        context.drawImage(*m_image, bounds());
}

}
