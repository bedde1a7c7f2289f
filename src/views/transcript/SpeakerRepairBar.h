#pragma once

#include "views/widgets/PersonEditorSheet.h"
#include "views/widgets/RoundedPanel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DeferredRefresh;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class PeopleController;
class ShownTranscriptController;
class TranscriptSessionController;
class QUndoStack;

// The bar under the editor while turns are selected: give them another speaker or a person.
class SpeakerRepairBar final : public RoundedPanel {
    Q_OBJECT

public:
    explicit SpeakerRepairBar(ShownTranscriptController &shownTranscript,
                              TranscriptSessionController &transcriptSession, PeopleController &peopleCatalog,
                              QUndoStack &undoStack, QWidget *parent = nullptr);

    QLabel *summary() const { return m_summary; }
    QLineEdit *speakerField() const { return m_speakerField; }
    QToolButton *chooseExistingButton() const { return m_chooseExisting; }
    QToolButton *assignPersonButton() const { return m_assignPerson; }
    QPushButton *reassignButton() const { return m_reassign; }
    QPushButton *clearButton() const { return m_clear; }
    QToolButton *undoButton() const { return m_undo; }
    // The new-person sheet while it is open.
    PersonEditorSheet *newPersonSheet() const { return m_newPersonSheet; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // One row where every control fits at its natural width, else the buttons on a row of their own below the
    // field; decided again whenever the width or the buttons change (Undo comes and goes).
    void placeActions(int width);
    void refresh();
    bool canReassign() const;
    void reassign();
    void fillChooseExistingMenu();
    void fillAssignPersonMenu();
    // The typed label trimmed; else the one speaker of the selected blocks; else nothing.
    QString suggestedNewPersonName() const;
    void openNewPersonSheet();
    void createAndAssign(const QString &name, const std::optional<QString> &organization);

    ShownTranscriptController &m_shownTranscript;
    TranscriptSessionController &m_transcriptSession;
    PeopleController &m_peopleCatalog;
    QUndoStack &m_undoStack;

    QLabel *m_summaryIcon;
    QLabel *m_summary;
    QLineEdit *m_speakerField;
    QToolButton *m_chooseExisting;
    QToolButton *m_assignPerson;
    QPushButton *m_reassign;
    QPushButton *m_clear;
    QToolButton *m_undo;
    // The buttons, kept together so that a narrow bar can move them below the field as one.
    QWidget *m_actions;
    QGridLayout *m_layout;
    QPointer<PersonEditorSheet> m_newPersonSheet;
    DeferredRefresh *m_refresh;
};
