/*
 * Shows which media source the transcript is reviewed against and whether its file can be found.
 * Choosing a source or relinking a file goes to the review controller, and refresh() then reads
 * everything back from the controller and the transcript, so the widgets hold no choice of their
 * own. Apart from those two actions and construction, nothing here calls refresh(), so the owner
 * has to when the transcript changes.
 */
#include "views/inspectors/ReviewSourceSection.h"

#include "views/widgets/BareLayouts.h"
#include "views/widgets/ElidedComboBox.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ReviewSourceSection::ReviewSourceSection(ShownTranscriptController &shownTranscript, ReviewController &review,
                                         QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_review(review)
    , m_noMedia(new SymbolLabel(QStringLiteral("waveform.slash"),
                                QStringLiteral("No review media was recorded for this transcript."),
                                Style::TextStyle::caption, SymbolLabel::Tone::secondary, this))
    , m_picker(new ElidedComboBox(Qt::ElideMiddle, this))
    , m_contextDetail(new QLabel(this))
    , m_missing(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                QStringLiteral("The saved local media cannot be found. Relink it to restore playback "
                                               "and timestamp navigation."),
                                Style::TextStyle::caption, SymbolLabel::Tone::warning, this))
    , m_locate(new QPushButton(QStringLiteral("Locate Media…"), this))
    , m_path(new ElidedLabel(2, Qt::ElideMiddle, this))
{
    auto *column = bareColumn(this, Style::Spacing::regular);

    auto *heading = new QLabel(QStringLiteral("Review source"), this);
    Style::apply(heading, Style::TextStyle::headline);
    column->addWidget(heading);
    column->addWidget(m_noMedia);

    m_picker->setAccessibleName(QStringLiteral("Review media source"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(12);
    column->addWidget(m_picker);
    // activated comes only from the user's choice, not from setCurrentIndex(), so refresh() can
    // move the selection without choosing a source again.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        m_review.selectReviewSource(m_picker->itemData(index).toString(), std::nullopt);
        refresh();
    });

    m_contextDetail->setWordWrap(true);
    // Keeps a detail that happens to contain markup from being rendered as rich text.
    m_contextDetail->setTextFormat(Qt::PlainText);
    Style::apply(m_contextDetail, Style::TextStyle::caption, true);
    column->addWidget(m_contextDetail);

    column->addWidget(m_missing);
    m_locate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(m_locate);
    connect(m_locate, &QPushButton::clicked, this, [this] {
        m_review.locateReviewMedia();
        // Resolves the file again, so the warning gives way to the path if the media was found.
        refresh();
    });

    m_path->setObjectName(QStringLiteral("mediaPath"));
    m_path->setFont(Style::font(Style::TextStyle::caption));
    Style::makeSecondary(m_path);
    column->addWidget(m_path);
    refresh();
}

void ReviewSourceSection::refresh()
{
    const std::optional<TranscriptDocument> &transcript = m_shownTranscript.transcript();
    const QList<ReviewMediaSource> sources = transcript ? transcript->reviewMediaSources : QList<ReviewMediaSource>();
    const bool hasSources = !sources.isEmpty();
    m_noMedia->setVisible(!hasSources);
    m_picker->setVisible(hasSources);
    // Without sources there is nothing to pick or locate, so every other row is hidden and the
    // controller isn't asked.
    if (!hasSources) {
        m_contextDetail->hide();
        m_missing->hide();
        m_locate->hide();
        m_path->hide();
        return;
    }

    const std::optional<ReviewMediaSource> active = m_review.activeReviewSource();
    {
        const QSignalBlocker blocker(m_picker);
        // The list is refilled only if the number of sources, an id, a name or the order differs.
        // An unchanged list keeps its items, and the loop stops at the first difference.
        bool isSame = m_picker->count() == sources.size();
        for (qsizetype index = 0; isSame && index < sources.size(); ++index)
            isSame = m_picker->itemData(int(index)).toString() == sources[index].id
                && m_picker->itemText(int(index)) == sources[index].displayName();
        if (!isSame) {
            m_picker->clear();
            for (const ReviewMediaSource &source : sources)
                m_picker->addItem(source.displayName(), source.id);
        }
        // Falls back to the first entry both when no source is active and when the active id isn't
        // in the list, where findData() gives -1.
        const int chosen = active ? m_picker->findData(active->id) : 0;
        m_picker->setCurrentIndex(std::max(chosen, 0));
    }

    const std::optional<QString> detail = active ? active->contextDetail() : std::nullopt;
    // Without a detail the old text stays in the label, but the next line hides it.
    if (detail && m_contextDetail->text() != *detail)
        m_contextDetail->setText(*detail);
    m_contextDetail->setVisible(detail.has_value());

    // Looks at the disk: the file may have come back, or gone, since the last look.
    const std::optional<ReviewMediaResolution> resolution = m_review.activeReviewMediaResolution();
    // No resolution and a resolution without a file are treated alike: both show the warning and
    // the locate button and hide the path.
    const std::optional<QString> file = resolution ? resolution->url : std::nullopt;
    m_missing->setVisible(!file);
    m_locate->setVisible(!file);
    m_path->setVisible(file.has_value());
    if (file)
        m_path->setText(*file);
}
