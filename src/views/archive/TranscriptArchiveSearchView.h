#pragma once

#include <QWidget>

#include <optional>

class ArchivePersonFilter;
class ArchiveSearchController;
class ArchiveSearchResultsModel;
class ArchiveSearchTextField;
class QLabel;
class PeopleController;
class QListView;

// The search over every saved transcript: a keyword field driven from the keyboard, the person filter beside
// it, a caption saying what the search covers, and the hits. The search itself is the controller's: every
// edit of the field and every change of the filter runs it at once, and the screen shows the new hits.
class TranscriptArchiveSearchView final : public QWidget {
    Q_OBJECT

public:
    // With autoFocus the field takes the keyboard focus once, when the screen first appears in a window.
    TranscriptArchiveSearchView(ArchiveSearchController &search, PeopleController &people, bool autoFocus,
                                QWidget *parent = nullptr);

    // "No saved transcripts yet", "Search 2 saved transcripts and the included sample", ...
    // "Counting saved transcripts…" while the count is not known yet.
    static QString searchScopeText(bool hasSampleArchive, std::optional<qsizetype> savedTranscriptCount);

private:
    void scheduleRefresh();
    void refresh();
    void openResult(const QModelIndex &index);

    ArchiveSearchController &m_search;
    bool m_isRefreshScheduled = false;
    ArchiveSearchTextField *m_field;
    ArchivePersonFilter *m_personFilter;
    QLabel *m_scopeCaption;
    ArchiveSearchResultsModel *m_results;
    QListView *m_resultList;
    QLabel *m_nothingFound;
};
