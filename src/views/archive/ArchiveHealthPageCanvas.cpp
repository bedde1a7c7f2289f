#include "views/archive/ArchiveHealthPageCanvas.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

ArchiveHealthPageCanvas::ArchiveHealthPageCanvas(QWidget *page, QWidget *records, int maximumPageWidth, int recordsGap,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_records(records)
    , m_maximumPageWidth(maximumPageWidth)
    , m_recordsGap(recordsGap)
{
    m_page->setParent(this);
    m_records->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ArchiveHealthPageCanvas::Placement ArchiveHealthPageCanvas::placement(int width) const
{
    Placement placement;
    const int pageWidth = std::min(width, m_maximumPageWidth);
    const int pageHeight = std::max(m_page->minimumSizeHint().height(), m_page->hasHeightForWidth()
                                                                            ? m_page->heightForWidth(pageWidth)
                                                                            : m_page->sizeHint().height());
    placement.page = QRect(0, 0, pageWidth, pageHeight);
    placement.height = pageHeight;
    // The cards continue the page's column: within its margins, its bottom margin below them.
    const QMargins margins = m_page->layout() ? m_page->layout()->contentsMargins() : QMargins();
    const int recordsWidth = std::max(0, pageWidth - margins.left() - margins.right());
    const int recordsTop = pageHeight - margins.bottom() + m_recordsGap;
    // Hidden, the cards still take their width: shown at any other, the list would measure every card at that
    // width first, shaping ten thousand titles that do not fit it.
    if (m_records->isHidden()) {
        placement.records = QRect(margins.left(), recordsTop, recordsWidth, 0);
        return placement;
    }
    placement.records = QRect(margins.left(), recordsTop, recordsWidth, m_records->heightForWidth(recordsWidth));
    placement.height = placement.records.bottom() + 1 + margins.bottom();
    return placement;
}

int ArchiveHealthPageCanvas::heightForWidth(int width) const
{
    return placement(width).height;
}

QSize ArchiveHealthPageCanvas::sizeHint() const
{
    const int width = std::min(m_page->sizeHint().width(), m_maximumPageWidth);
    return {width, heightForWidth(width)};
}

// The page or the cards changed their size: the canvas takes its new height, and the scroll area around it
// follows its resize.
bool ArchiveHealthPageCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        const int height = heightForWidth(width());
        const int shown = parentWidget() ? parentWidget()->height() : 0;
        resize(width(), std::max(height, shown));
        place();
        return true;
    }
    return QWidget::event(event);
}

void ArchiveHealthPageCanvas::resizeEvent(QResizeEvent *)
{
    place();
}

void ArchiveHealthPageCanvas::place()
{
    const Placement placement = this->placement(width());
    m_page->setGeometry(placement.page);
    m_records->setGeometry(placement.records);
}
