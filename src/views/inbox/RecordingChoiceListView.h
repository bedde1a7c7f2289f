#pragma once

#include "workspace/InboxRecording.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class CollapsibleTextButton;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class DeferredRefresh;
class RecordingChoiceListModel;
class ArchiveSearchController;
class AutoTranscriptionQueueController;
class RecordingOpeningController;
class RecordingsController;
class SampleArchiveController;
class ShownTranscriptController;
class TranscriptionController;
class SymbolLabel;
class WatchedFoldersStatusBox;

// The recording inbox: the filter, the batch and the meetings found in the remembered folders.
class RecordingChoiceListView final : public QWidget {
    Q_OBJECT

public:
    // The controllers it shows and works on.
    struct Controllers {
        ArchiveSearchController &archiveSearch;
        AutoTranscriptionQueueController &autoTranscriptionQueue;
        RecordingOpeningController &recordingOpening;
        RecordingsController &recordings;
        SampleArchiveController &sampleArchive;
        ShownTranscriptController &shownTranscript;
        TranscriptionController &transcription;
    };

    explicit RecordingChoiceListView(const Controllers &controllers, QWidget *parent = nullptr);

    // The list's pieces, for tests and the screenshots.
    QListView *listView() const { return m_list; }
    RecordingChoiceListModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    // The remembered folders alone.
    void refreshFolders();
    // The saved transcript file of each listed recording, in their order: one look at the archive for the whole
    // inbox, which the cards and the batch button both ask about.
    QList<std::optional<QString>> savedTranscriptFiles(const QList<InboxRecording> &listed) const;
    void refreshHeader(const QList<InboxRecording> &listed, const QList<std::optional<QString>> &savedTranscriptFiles);
    // Takes the listed recordings, whose thousands of copies would otherwise cost a long inbox a fair part of its
    // refresh.
    void refreshRows(QList<InboxRecording> listed, const QList<std::optional<QString>> &savedTranscriptFiles);
    // The batch button shows only its symbol where the title row has no room for its words.
    void fitHeader();
    void placeRemoveSampleButton();
    // A folder remembered since the last refresh has its first recording brought into sight once it is listed.
    void noteImportedFolders();
    void revealImportedFolder();
    void openRow(int row);

    Controllers m_controllers;
    DeferredRefresh *m_refresh;
    DeferredRefresh *m_foldersRefresh;
    QLabel *m_description;
    SymbolLabel *m_batchProgress;
    QComboBox *m_filter;
    QLabel *m_title;
    CollapsibleTextButton *m_batchButton;
    WatchedFoldersStatusBox *m_watchedFolders;
    QStackedWidget *m_content;
    QWidget *m_emptyState = nullptr;
    QWidget *m_loadingState = nullptr;
    QListView *m_list;
    RecordingChoiceListModel *m_model;
    QPointer<QPushButton> m_removeSampleButton;
    bool m_isStale = true;
    QSet<QString> m_listedFolders;
    bool m_hasListedFolders = false;
    std::optional<QString> m_importedFolder;
};
