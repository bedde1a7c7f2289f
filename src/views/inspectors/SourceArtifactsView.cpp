/*
 * Lists the files found beside the open transcript's recording as one card each, with the import
 * provenance above and a placeholder when none were found. Transcript and selection changes reach
 * refresh() through m_refresh; it always updates the provenance and the visibility, but touches
 * the cards only while the view is visible. m_shownArtifacts remembers what the cards were built
 * from, so unchanged snapshots keep their cards and hiding the view forces a rebuild. Rebuilding
 * asks the review controller to judge the files, and its availability signal leads to
 * showAvailability(), which passes the results to the existing cards.
 */
#include "views/inspectors/SourceArtifactsView.h"

#include "views/inspectors/SourceArtifactCard.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/ContentUnavailableView.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/ImportProvenanceBox.h"
#include "views/widgets/Style.h"
#include "workspace/ReviewController.h"
#include "workspace/ShownTranscriptController.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SourceArtifactsView::SourceArtifactsView(ShownTranscriptController &shownTranscript, ReviewController &review,
                                         WorkspacePlatformPort &platformPort, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_review(review)
    , m_platformPort(platformPort)
    , m_provenance(new ImportProvenanceBox(this))
    , m_empty(new ContentUnavailableView(
          QStringLiteral("paperclip"), QStringLiteral("No supporting files"),
          QStringLiteral("No caption, chat, or text files were detected beside this recording."), this))
    , m_scrollArea(new QScrollArea(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::margins(Style::Spacing::wide));
    column->setSpacing(Style::Spacing::inset);

    auto *title = new QLabel(QStringLiteral("Supporting Files"), this);
    Style::apply(title, Style::TextStyle::headline);
    column->addWidget(title);

    auto *explanation = new QLabel(QStringLiteral("Caption, chat, and text files detected beside the recording. They "
                                                  "provide local context; the Quorvane transcript remains authoritative."),
                                   this);
    explanation->setWordWrap(true);
    Style::apply(explanation, Style::TextStyle::caption, true);
    column->addWidget(explanation);

    column->addWidget(m_provenance);
    // The placeholder and the scroll area both take the remaining height; refresh() shows exactly
    // one of them at a time.
    column->addWidget(m_empty, 1);

    auto *cardList = new QWidget(m_scrollArea);
    m_cardColumn = bareColumn(cardList, Style::Spacing::relaxed);
    // This stretch must stay the last item: it takes the spare height, so a few cards stay at the
    // top, and rebuildCards() inserts in front of it.
    m_cardColumn->addStretch(1);
    m_scrollArea->setWidget(cardList);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the widget's background filling on.
    cardList->setAutoFillBackground(false);
    column->addWidget(m_scrollArea, 1);

    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, &m_refresh, &DeferredRefresh::request);
    connect(&m_review, &ReviewController::selectedSourceArtifactIDChanged, &m_refresh, &DeferredRefresh::request);
    connect(&m_review, &ReviewController::sourceArtifactAvailabilityChanged, this,
            &SourceArtifactsView::showAvailability);
    // The view is not visible yet, so this settles the provenance and the visibility and stops
    // before the cards; the first showEvent() brings those.
    refresh();
}

void SourceArtifactsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Changes that arrived while hidden never reached the cards, and hideEvent() forgot what they
    // were made from, so this refresh makes them anew.
    m_refresh.request();
}

void SourceArtifactsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The files may change while nobody looks: they are judged again when the inspector comes back.
    m_shownArtifacts.reset();
}


void SourceArtifactsView::refresh()
{
    const std::optional<TranscriptDocument> &transcript = m_shownTranscript.transcript();
    const std::optional<TranscriptImportProvenance> provenance =
        transcript ? transcript->importProvenance : std::nullopt;
    if (provenance)
        m_provenance->setProvenance(*provenance);
    m_provenance->setVisible(provenance.has_value());

    const QList<SourceArtifact> artifacts = transcript ? transcript->sourceArtifacts : QList<SourceArtifact>();
    // With no transcript open this is false: the view then shows an empty scroll area and does not
    // claim that a recording has no files.
    const bool isEmpty = transcript && artifacts.isEmpty();
    m_empty->setVisible(isEmpty);
    m_scrollArea->setVisible(!isEmpty);

    // Cards judge their files when made: not while nobody can see them.
    if (!isVisible())
        return;
    const std::optional<QString> importSourceID =
        provenance ? std::optional(provenance->sourceArtifactID) : std::nullopt;
    // A change of selection alone finds the same pair here and keeps the cards. The import source
    // is part of the pair because a card is told at construction whether it is that source.
    if (!m_shownArtifacts || m_shownArtifacts->first != artifacts || m_shownArtifacts->second != importSourceID)
        rebuildCards(artifacts, importSourceID);

    // Runs after a possible rebuild, since new cards need their highlight too. With nothing
    // selected, each card is set to unselected.
    const std::optional<QString> &selected = m_review.selectedSourceArtifactID();
    for (SourceArtifactCard *card : std::as_const(m_cards))
        card->setSelected(selected && *selected == card->artifact().id);
}

void SourceArtifactsView::rebuildCards(const QList<SourceArtifact> &artifacts,
                                       const std::optional<QString> &importSourceID)
{
    // Deleting a card also takes it out of m_cardColumn, which leaves the stretch alone there; the
    // list is cleared at once so that no dangling pointers remain in it.
    qDeleteAll(m_cards);
    m_cards.clear();
    QWidget *cardList = m_scrollArea->widget();
    for (const SourceArtifact &artifact : artifacts) {
        // With no import source the optional is empty and equals no id, so no card is marked.
        auto *card = new SourceArtifactCard(artifact, importSourceID == artifact.id, m_platformPort, cardList);
        // count() - 1 is the place of the stretch: the first card finds a count of 1 and goes to
        // 0, the second a count of 2 and goes to 1, which keeps the order of the snapshots.
        m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
        m_cards.append(card);
    }
    m_shownArtifacts = std::pair(artifacts, importSourceID);
    // Comes last: m_cards is complete by now, so results signalled during this call would already
    // find their cards.
    m_review.judgeSourceArtifacts(artifacts);
}

void SourceArtifactsView::showAvailability()
{
    const QHash<QString, SourceArtifactAvailability> &judged = m_review.sourceArtifactAvailability();
    for (SourceArtifactCard *card : std::as_const(m_cards)) {
        // A card whose file has no result yet is left as it is; a later signal can still fill it
        // in.
        if (const auto availability = judged.constFind(card->artifact().id); availability != judged.constEnd())
            card->setAvailability(*availability);
    }
}
