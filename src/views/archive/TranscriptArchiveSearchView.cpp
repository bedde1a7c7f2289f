/*
 * Builds the search screen and keeps it in step with the controller, which owns the query, the
 * hits and the highlighted position. Keys and clicks go to the controller and change nothing here
 * directly. Its change signals come back through scheduleRefresh(), which gathers a burst of them
 * into one queued refresh(), and that copies the whole state into the field, caption, model and
 * list. Until that call runs, the screen may still show the previous hits.
 */
#include "views/archive/TranscriptArchiveSearchView.h"

#include "views/archive/ArchivePersonFilter.h"
#include "views/archive/ArchiveSearchResultDelegate.h"
#include "views/archive/ArchiveSearchResultsModel.h"
#include "views/archive/ArchiveSearchTextField.h"
#include "views/widgets/Style.h"
#include "views/widgets/WheelStep.h"
#include "workspace/ArchiveSearchController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

TranscriptArchiveSearchView::TranscriptArchiveSearchView(ArchiveSearchController &search, PeopleController &people,
                                                         bool autoFocus, QWidget *parent)
    : QWidget(parent)
    , m_search(search)
    , m_field(new ArchiveSearchTextField(autoFocus))
    , m_personFilter(new ArchivePersonFilter(search, people))
    , m_scopeCaption(new QLabel)
    , m_results(new ArchiveSearchResultsModel(this))
    , m_resultList(new QListView)
    , m_nothingFound(new QLabel(ArchiveSearchController::noTranscriptsFoundText))
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Style::Spacing::regular);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(Style::Spacing::regular);
    m_field->setMaximumWidth(460);
    m_field->setAccessibleName(QStringLiteral("Search saved transcripts"));
    // Shown exactly while the query is empty: a query of blanks hides it.
    m_field->setPlaceholderText(QStringLiteral("Search saved transcripts"));
    searchRow->addStretch(0);
    searchRow->addWidget(m_field, 1);
    searchRow->addWidget(m_personFilter);
    searchRow->addStretch(0);
    column->addLayout(searchRow);

    m_scopeCaption->setObjectName(QStringLiteral("searchScopeCaption"));
    m_scopeCaption->setAlignment(Qt::AlignHCenter);
    m_scopeCaption->setWordWrap(true);
    m_scopeCaption->setTextFormat(Qt::PlainText);
    Style::apply(m_scopeCaption, Style::TextStyle::caption, true);
    column->addWidget(m_scopeCaption);

    m_resultList->setObjectName(QStringLiteral("archiveSearchResults"));
    m_resultList->setModel(m_results);
    m_resultList->setItemDelegate(new ArchiveSearchResultDelegate(m_resultList));
    // The view measures one item and uses its size for all, so the delegate's size hint must not
    // depend on the hit.
    m_resultList->setUniformItemSizes(true);
    m_resultList->setSpacing(Style::Spacing::tight);
    // The list has no selection of its own: the highlight is drawn from the model's
    // isHighlightedRole, which follows the controller.
    m_resultList->setSelectionMode(QAbstractItemView::NoSelection);
    m_resultList->setFocusPolicy(Qt::NoFocus);
    // The hits are gone through from the field, by Up, Down and Return: the list's keyboard is the field's.
    m_resultList->setFocusProxy(m_field);
    m_resultList->setFrameShape(QFrame::NoFrame);
    stepByLinesOfText(*m_resultList);
    m_resultList->viewport()->setAutoFillBackground(false);
    m_resultList->setAccessibleName(QStringLiteral("Archive search results"));
    column->addWidget(m_resultList, 1);
    // Where the hits would be: a search that found nothing says so there, not only in the status line.
    m_nothingFound->setObjectName(QStringLiteral("noSearchResults"));
    m_nothingFound->setAlignment(Qt::AlignHCenter);
    Style::apply(m_nothingFound, Style::TextStyle::body, true);
    column->addWidget(m_nothingFound);
    // While the list is hidden nothing else claims the spare height, so this stretch takes it and
    // keeps the rows above at the top. Once the list shows, its stretch of 1 wins over this 0.
    column->addStretch(0);

    // One centred column, at most 620 points wide.
    auto *page = new QWidget;
    page->setMaximumWidth(620);
    // The widgets were made without a parent; installing the layout makes those in the column and
    // in its nested search row children of the page, which then owns them.
    page->setLayout(column);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    // With 100 parts against 1 on either side the page gets nearly all the width until it reaches
    // its maximum: about 500 of 510 pixels, but 620 of 1000, with some 190 left on each side.
    outer->addWidget(page, 100);
    outer->addStretch(1);

    // textEdited reports the user's edits and not setText(), so text written in by refresh() does
    // not start another search.
    connect(m_field, &QLineEdit::textEdited, &m_search, &ArchiveSearchController::updateArchiveSearchQuery);
    connect(m_field, &ArchiveSearchTextField::moveUpRequested, this,
            [this] { m_search.moveArchiveSearchSelection(-1); });
    connect(m_field, &ArchiveSearchTextField::moveDownRequested, this,
            [this] { m_search.moveArchiveSearchSelection(1); });
    connect(m_field, &ArchiveSearchTextField::submitRequested, &m_search,
            &ArchiveSearchController::openSelectedArchiveSearchResult);
    connect(m_field, &ArchiveSearchTextField::clearRequested, &m_search, &ArchiveSearchController::clearArchiveSearch);
    connect(m_resultList, &QListView::clicked, this, &TranscriptArchiveSearchView::openResult);

    // The loop deduces one pointer type for the whole list, so a signal can join it only if its
    // signature matches the others'.
    for (auto signal : {&ArchiveSearchController::archiveSearchQueryChanged,
                        &ArchiveSearchController::archiveSearchResultsChanged,
                        &ArchiveSearchController::archiveSearchSelectionIndexChanged,
                        &ArchiveSearchController::savedTranscriptCountChanged,
                        &ArchiveSearchController::hasSampleArchiveChanged,
                        &ArchiveSearchController::isSearchingChanged})
        connect(&m_search, signal, this, &TranscriptArchiveSearchView::scheduleRefresh);
    // Called directly, so the screen is filled before it is first shown instead of waiting for the
    // event loop.
    refresh();
}

QString TranscriptArchiveSearchView::searchScopeText(bool hasSampleArchive, std::optional<qsizetype> counted)
{
    // An unknown count differs from a count of zero: no value gives the counting text, while 0
    // gives the sample archive's wording or, without a sample, "No saved transcripts yet".
    if (!counted)
        return ArchiveSearchController::countingSavedTranscriptsText;
    const qsizetype savedTranscriptCount = *counted;
    const QString count = QString::number(savedTranscriptCount);
    if (hasSampleArchive) {
        if (savedTranscriptCount == 0)
            return QStringLiteral("Search the included sample archive");
        if (savedTranscriptCount == 1)
            return QStringLiteral("Search 1 saved transcript and the included sample");
        return QStringLiteral("Search ") + count + QStringLiteral(" saved transcripts and the included sample");
    }
    if (savedTranscriptCount == 0)
        return QStringLiteral("No saved transcripts yet");
    if (savedTranscriptCount == 1)
        return QStringLiteral("Search across 1 saved transcript");
    return QStringLiteral("Search across ") + count + QStringLiteral(" saved transcripts");
}

// A search changes the query, the hits, the highlight and the counts one after another: the screen reads
// them once, after the search is complete.
void TranscriptArchiveSearchView::scheduleRefresh()
{
    if (m_isRefreshScheduled)
        return;
    m_isRefreshScheduled = true;
    // Queued, so it runs from the event loop after the code that sent the signals has returned. Qt
    // drops the call if this widget is destroyed first.
    QMetaObject::invokeMethod(this, &TranscriptArchiveSearchView::refresh, Qt::QueuedConnection);
}

void TranscriptArchiveSearchView::refresh()
{
    // Cleared before anything is read, so a change signalled during the refresh schedules another
    // one instead of being lost.
    m_isRefreshScheduled = false;
    // While the user types, the query is the field's own text, so the field, its insertion point and its
    // selection are left alone; only a change made elsewhere (Escape clearing the search) is written in.
    if (m_field->text() != m_search.archiveSearchQuery()) {
        // Writing the text moves the insertion point to the end and would emit textChanged; the
        // blocker keeps the field silent, as this text comes from the controller.
        const QSignalBlocker blocker(m_field);
        m_field->setText(m_search.archiveSearchQuery());
    }
    const QString scope = searchScopeText(m_search.hasSampleArchive(), m_search.savedTranscriptCount());
    if (m_scopeCaption->text() != scope)
        m_scopeCaption->setText(scope);

    const QList<TranscriptSearchResult> &results = m_search.archiveSearchResults();
    // The hits go in before the highlight, so that the position is checked against the list it
    // belongs to.
    m_results->setResults(results);
    m_results->setHighlightedRow(m_search.archiveSearchSelectionIndex());
    m_resultList->setVisible(!results.isEmpty());
    // Asked of the controller and not derived from an empty list, as a list can be empty without a
    // search having failed; then both the list and this label may be hidden.
    m_nothingFound->setVisible(m_search.foundNothing());
    // The list never has the keyboard, so it would not follow the highlight by itself. A position
    // past the end is skipped, as it is in the model.
    if (const std::optional<qsizetype> row = m_search.archiveSearchSelectionIndex(); row && *row < results.size())
        m_resultList->scrollTo(m_results->index(int(*row)));
}

void TranscriptArchiveSearchView::openResult(const QModelIndex &index)
{
    // Opening leaves the search surface and may take this screen away: the result is copied first.
    const TranscriptSearchResult result = m_results->result(index.row());
    m_search.setArchiveSearchSelectionIndex(index.row());
    // Passes on the copied hit instead of looking the row up again: while a refresh is queued, the
    // controller's hits may be newer than the rows that were clicked.
    m_search.openArchiveSearchResult(result);
}
