#pragma once

#include "models/Person.h"

#include <QList>
#include <QString>
#include <QWidget>

class DeferredRefresh;
class QVBoxLayout;
class PeopleController;
class ShownTranscriptController;
class TranscriptSessionController;
class SpeakerIdentityRow;

// One row per speaker label of the open transcript, each with a meeting-only name or a linked person, and the
// sheets that create, edit and merge people. Creating a person is the one change made in a store here: the
// list creates the person, has the people reloaded and links the new person to the speaker.
class SpeakerIdentityList final : public QWidget {
    Q_OBJECT

public:
    explicit SpeakerIdentityList(ShownTranscriptController &shownTranscript,
                                 TranscriptSessionController &transcriptSession, PeopleController &peopleCatalog,
                                 QWidget *parent = nullptr);

    const QList<SpeakerIdentityRow *> &rows() const { return m_rows; }

private:
    void refresh();
    void openNewPersonSheet(const QString &canonicalName);
    void openEditPersonSheet(const Person &person);
    void openMergeSheet(const Person &person);
    QString nameForNewPerson(const QString &canonicalName) const;

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    PeopleController &m_peopleCatalog;
    QVBoxLayout *m_layout;
    QList<SpeakerIdentityRow *> m_rows;
    // The transcript the rows stand for: the rows of another transcript start afresh.
    QString m_transcriptFolderPath;
    DeferredRefresh *m_refresh;
};
