#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Object.h"

#include <memory>
#include <optional>
#include <vector>

namespace kit {

class GraphicsContext;
struct Touch;

// A rectangle in the view tree. A parent owns its subviews, in order (last is
// frontmost); superview() does not own. Nothing clips to bounds unless asked.
class View : public Object {
public:
    View() = default;
    explicit View(const Rect& frame);
    ~View() override;

    template<typename T, typename... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // The rectangle the view covers in its parent, transform applied.
    // Setting it on a translated view moves the view so that it covers that
    // rectangle; the transform is kept.
    Rect frame() const;
    void setFrame(const Rect& frame);
    // The bounds' origin shifts the subviews' coordinates (scroll views use it).
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    // Centre of the untransformed frame, in the parent.
    Point center() const { return m_center; }
    void setCenter(Point center);

    float alpha() const { return m_alpha; }
    void setAlpha(float alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    AffineTransform transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);

    // Tree.
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // Takes the child (removing it from any previous parent) and hands back
    // a non-owning pointer to it.
    template<typename T> T* addSubview(std::shared_ptr<T> child)
    {
        T* raw = child.get();
        addSubviewImpl(std::move(child));
        return raw;
    }
    void insertSubview(std::shared_ptr<View> child, size_t index);
    // Removing a view cancels its running animations (and its subviews').
    void removeFromSuperview();
    void bringSubviewToFront(View* child);
    void sendSubviewToBack(View* child);
    // Itself, then descendants depth first; nullptr when none has the tag.
    View* viewWithTag(int tag);
    bool isDescendantOf(const View* ancestor) const;
    // Null for a view not held by a shared_ptr.
    std::shared_ptr<View> sharedFromThis() { return std::static_pointer_cast<View>(weak_from_this().lock()); }

    // Drawing. drawRect draws the view's own content in its bounds'
    // coordinates; the background colour is filled before it. setNeedsDisplay
    // asks the run loop for a frame.
    virtual void drawRect(GraphicsContext& context, const Rect& rect);
    void setNeedsDisplay();

    // Seen as one picture of its own bounds (a screen in a flip): the
    // renderer draws it into a picture of its own and shows that, placed,
    // scaled and faded as the view is, drawing it again only when something
    // inside it changed. Nothing outside its bounds shows. The pictures it
    // was drawn from stay decoded while its picture shows, but for a
    // leaving view's (on its way off the screen): they give their pixels up
    // once a frame shows its picture unchanged, or when the coming view's
    // are to be decoded, and its picture stands still from then on.
    enum class Flattening {
        Off,
        On,
        Leaving
    };
    Flattening flattening() const { return m_flattening; }
    void setFlattening(Flattening flattening);
    // Whether the view's look changed since clearContentChanged(): its
    // content, its own bounds or colour, or anything of a subview, but not
    // where it is placed or how it is faded.
    bool contentChanged() const { return m_contentChanged; }
    void clearContentChanged() { m_contentChanged = false; }
    // A drawn value changed (an animation step): `placement` for the
    // centre, transform and alpha, which change the parent's look only.
    void presentationChanged(bool placement);

    // Touches. hitTest returns the frontmost view under the point (in this
    // view's coordinates) that takes touches, or nullptr. Hidden views,
    // alpha below 0.01, touch switch off and animating views take none.
    virtual View* hitTest(Point pointInSelf);
    virtual void touchBegan(const Touch&) { }
    virtual void touchMoved(const Touch&) { }
    virtual void touchEnded(const Touch&) { }
    virtual void touchCancelled(const Touch&) { }
    // A wheel turn over the view (point in window coordinates, delta in
    // points); views that do not scroll pass it to their superview.
    virtual void scrollWheel(Point windowPoint, float delta);
    // True when the point (in the view's coordinates) is inside its bounds.
    virtual bool pointInside(Point pointInSelf) const { return m_bounds.contains(pointInSelf); }

    // Coordinates. The topmost ancestor's space is the window's: a view
    // outside any window converts to its root.
    Point convertPointFromSuperview(Point pointInSuperview) const;
    Point convertPointToSuperview(Point local) const;
    Point convertPointFromWindow(Point windowPoint) const;
    Point convertPointToWindow(Point local) const;
    Rect frameInWindow() const;
    class Window* window() const;

    // Animation support. Drawn values equal model values except while an
    // animation runs.
    struct Presentation {
        Point center;
        Rect bounds;
        float alpha { 1 };
        AffineTransform transform;
        Color backgroundColor;
    };
    const Presentation& presentation() const { return m_presentation; }
    Presentation& mutablePresentation() { return m_presentation; }
    void syncPresentationToModel();
    int runningAnimations() const { return m_runningAnimations; }
    // Counted by the animations themselves; those that allow interaction
    // pass false and do not block touches.
    void animationStarted(bool blocksTouches = true);
    void animationEnded(bool blocksTouches = true);
    // True while an animation that blocks touches runs on the view or an ancestor.
    bool isAnimatingOrInAnimatingAncestor() const;
    Rect presentationFrame() const;

protected:
    virtual void didMoveToSuperview() { }
    virtual void willRemoveSubview(View*) { }

private:
    void addSubviewImpl(std::shared_ptr<View> child);
    void detachFromSuperview(bool cancelAnimations);
    void cancelAnimationsInTree();
    // Inside an animate() block the change is recorded for animation and
    // the drawn value stays; outside, the drawn value follows the model.
    bool recordForAnimation(int property);
    // Asks for a frame, and notes that the parent's look changed (the view
    // moved, turned or faded), not its own.
    void placementChanged();
    void markLookChanged();

    View* m_superview { nullptr };
    std::vector<std::shared_ptr<View>> m_subviews;
    Point m_center;
    Rect m_bounds;
    float m_alpha { 1 };
    bool m_hidden { false };
    int m_tag { 0 };
    Color m_backgroundColor { Color::clear() };
    AffineTransform m_transform;
    bool m_userInteractionEnabled { true };
    bool m_clipsToBounds { false };
    Flattening m_flattening { Flattening::Off };
    bool m_contentChanged { true };
    Presentation m_presentation;
    int m_runningAnimations { 0 };
    int m_touchBlockingAnimations { 0 };
};

struct Touch {
    Point locationInWindow;
    Point locationIn(const View& view) const { return view.convertPointFromWindow(locationInWindow); }
};

}
