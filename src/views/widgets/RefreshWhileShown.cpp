/*
 * Collapses the refreshes asked for while a view is hidden in a visible window into a single run
 * at the view's next show event.
 */
#include "views/widgets/RefreshWhileShown.h"

#include <QEvent>
#include <QWidget>

namespace {

class PostponedRefresh final : public QObject {
public:
    PostponedRefresh(QWidget *view, std::function<void()> refresh)
        : QObject(view)
        , m_view(view)
        , m_refresh(std::move(refresh))
    {
        view->installEventFilter(this);
    }

    void run()
    {
        // A window not on screen (yet) refreshes its views as they change: nothing would tell them when to.
        m_isPending = m_view->window()->isVisible() && !m_view->isVisible();
        if (!m_isPending)
            m_refresh();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Show && m_isPending)
            run();
        return false;
    }

private:
    QWidget *m_view;
    std::function<void()> m_refresh;
    bool m_isPending = false;
};

} // namespace

std::function<void()> refreshWhileShown(QWidget *view, std::function<void()> refresh)
{
    // The view owns this object, so the returned function must not be called after the view is
    // deleted.
    auto *postponed = new PostponedRefresh(view, std::move(refresh));
    return [postponed] { postponed->run(); };
}
