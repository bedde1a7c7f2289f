#pragma once

#include "models/Person.h"

#include <QString>
#include <QWidget>

#include <optional>

class PersonAssignmentMenu;
class QLineEdit;
class QToolButton;
class PeopleController;
class ShownTranscriptController;
class TranscriptSessionController;

// One speaker label of the open transcript in the speaker identity list: a meeting-only display name typed
// into a field, or a link to a reusable person. The row stands for its label for its whole life, so a rename,
// which changes only the display name, keeps the row and its field's focus.
class SpeakerIdentityRow final : public QWidget {
    Q_OBJECT

public:
    // The row stands for the label in the transcript of that recording folder only.
    SpeakerIdentityRow(ShownTranscriptController &shownTranscript, TranscriptSessionController &transcriptSession,
                       PeopleController &peopleCatalog, const QString &transcriptFolderPath,
                       const QString &canonicalName, QWidget *parent);

    // The linked person makes the row a linked row; none a meeting-only one.
    void showSpeaker(const QString &displayName, const std::optional<Person> &linkedPerson);

    const QString &canonicalName() const { return m_canonicalName; }
    QLineEdit *displayNameField() const { return m_field; }
    QToolButton *personMenuButton() const { return m_personMenu; }
    PersonAssignmentMenu *assignmentMenu() const { return m_assignmentMenu; }
    QToolButton *meetingOnlyButton() const { return m_meetingOnlyButton; }
    QToolButton *moreActionsButton() const { return m_moreActions; }

signals:
    void newPersonRequested(const QString &canonicalName);
    void editPersonRequested(const Person &person);
    void mergePersonRequested(const Person &person);

private:
    void buildMeetingOnlyControls();
    void buildLinkedControls();
    void fillPersonMenu();
    void applyDisplayName();
    void showDisplayName(const QString &displayName);

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    PeopleController &m_peopleCatalog;
    const QString m_transcriptFolderPath;
    const QString m_canonicalName;

    QWidget *m_meetingOnly;
    QLineEdit *m_field = nullptr;
    QToolButton *m_personMenu = nullptr;

    QWidget *m_linked;
    PersonAssignmentMenu *m_assignmentMenu = nullptr;
    QToolButton *m_meetingOnlyButton = nullptr;
    QToolButton *m_moreActions = nullptr;
};
