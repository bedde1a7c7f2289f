/*
 * Shows one speaker label with one of two sets of controls: a name field with a person menu, or
 * the linked person with its actions. Both sets are built once in the constructor, and
 * showSpeaker() switches between them. User actions go to the people catalog or the transcript
 * session, or leave as signals for the owner to open a sheet; assigning or unlinking a person does
 * not switch the controls here, which waits for the next showSpeaker(). Typed names pass through
 * applyDisplayName(), which relies on the field's modified flag to tell user input from text set
 * by code.
 */
#include "views/inspectors/SpeakerIdentityRow.h"

#include "views/widgets/BareLayouts.h"
#include "views/widgets/PersonAssignmentMenu.h"
#include "views/widgets/PersonLabel.h"
#include "views/widgets/PersonMenuContent.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace {

// The auto-raised style draws the frame only while the pointer is over the button, so a column of
// rows stays quiet.
QToolButton *borderlessButton(const QString &symbolName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcons::icon(symbolName));
    return button;
}

QHBoxLayout *rowLayout(QWidget *widget)
{
    auto *layout = bareRow(widget, Style::Spacing::regular);
    return layout;
}

} // namespace

SpeakerIdentityRow::SpeakerIdentityRow(ShownTranscriptController &shownTranscript,
                                       TranscriptSessionController &transcriptSession, PeopleController &peopleCatalog,
                                       const QString &transcriptFolderPath, const QString &canonicalName,
                                       QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_peopleCatalog(peopleCatalog)
    , m_transcriptFolderPath(transcriptFolderPath)
    , m_canonicalName(canonicalName)
    , m_meetingOnly(new QWidget(this))
    , m_linked(new QWidget(this))
{
    // The label is transcript text. A QLabel would otherwise detect markup in it and render it,
    // hence the plain text format below.
    auto *label = new QLabel(canonicalName, this);
    Style::apply(label, Style::TextStyle::caption, true);
    label->setTextFormat(Qt::PlainText);
    // Gives short labels a common width, so that the controls of neighbouring rows start at the
    // same place.
    label->setMinimumWidth(68);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);

    // Both builders must have run before showSpeaker(), which uses the field and the assignment
    // menu without a null check.
    buildMeetingOnlyControls();
    buildLinkedControls();

    QHBoxLayout *layout = rowLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_meetingOnly, 1);
    layout->addWidget(m_linked, 1);
    m_linked->hide();
}

void SpeakerIdentityRow::buildMeetingOnlyControls()
{
    m_field = new QLineEdit(m_meetingOnly);
    // An emptied field still shows which label it stands for.
    m_field->setPlaceholderText(m_canonicalName);
    m_field->setAccessibleName(QStringLiteral("Meeting-only label for ") + m_canonicalName);
    // Renaming rewrites every heading of the speaker and saves: once, when the user is done with the name.
    connect(m_field, &QLineEdit::editingFinished, this, &SpeakerIdentityRow::applyDisplayName);

    m_personMenu = borderlessButton(QStringLiteral("person.crop.circle.badge.plus"), m_meetingOnly);
    m_personMenu->setPopupMode(QToolButton::InstantPopup);
    m_personMenu->setToolTip(QStringLiteral("Use a reusable Person"));
    m_personMenu->setAccessibleName(QStringLiteral("Use a reusable Person for ") + m_canonicalName);
    auto *menu = new QMenu(m_personMenu);
    // Filled at each opening and not here, so the menu offers the people the catalog holds at that
    // moment.
    connect(menu, &QMenu::aboutToShow, this, &SpeakerIdentityRow::fillPersonMenu);
    m_personMenu->setMenu(menu);

    QHBoxLayout *layout = rowLayout(m_meetingOnly);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_personMenu);
}

void SpeakerIdentityRow::buildLinkedControls()
{
    // The menu is handed a function and not a list, so the people are read from the catalog
    // whenever it calls.
    m_assignmentMenu =
        new PersonAssignmentMenu([this] { return m_peopleCatalog.personPickerSections(QString()); }, m_linked);
    // Also the person already linked: that saves the link again.
    connect(m_assignmentMenu, &PersonAssignmentMenu::personChosen, this,
            [this](const Person &person) { m_peopleCatalog.assignPerson(person.id, m_canonicalName); });
    // The row creates no person itself: it passes its label on, and the receiver opens the sheet.
    connect(m_assignmentMenu, &PersonAssignmentMenu::newPersonChosen, this,
            [this] { emit newPersonRequested(m_canonicalName); });

    m_meetingOnlyButton = borderlessButton(QStringLiteral("text.cursor"), m_linked);
    m_meetingOnlyButton->setToolTip(QStringLiteral("Use a meeting-only label"));
    m_meetingOnlyButton->setAccessibleName(QStringLiteral("Use a meeting-only label for ") + m_canonicalName);
    // The click changes the catalog and nothing in this row; the name field returns when
    // showSpeaker() is called without a person.
    connect(m_meetingOnlyButton, &QToolButton::clicked, this,
            [this] { m_peopleCatalog.useFreeMeetingLabel(m_canonicalName); });

    m_moreActions = borderlessButton(QStringLiteral("ellipsis.circle"), m_linked);
    m_moreActions->setPopupMode(QToolButton::InstantPopup);
    auto *more = new QMenu(m_moreActions);
    // Asks for the selected person when the action is triggered, because showSpeaker() may have
    // set another one since the menu was built.
    more->addAction(QStringLiteral("Edit Person Everywhere…"), this,
                    [this] { emit editPersonRequested(m_assignmentMenu->selectedPerson()); });
    QAction *merge = more->addAction(QStringLiteral("Merge with Another Person…"), this,
                                     [this] { emit mergePersonRequested(m_assignmentMenu->selectedPerson()); });
    // With no other person in the catalog the merge sheet would have nothing to choose.
    connect(more, &QMenu::aboutToShow, this, [this, merge] {
        // Checked at each opening, since the catalog changes over time. If it holds just the
        // linked person, no id differs and merging is disabled; a second person enables it.
        const Person linked = m_assignmentMenu->selectedPerson();
        merge->setEnabled(std::ranges::any_of(m_peopleCatalog.people(),
                                              [&](const Person &person) { return person.id != linked.id; }));
    });
    m_moreActions->setMenu(more);

    QHBoxLayout *layout = rowLayout(m_linked);
    layout->addWidget(m_assignmentMenu, 1);
    layout->addWidget(m_meetingOnlyButton);
    layout->addWidget(m_moreActions);
}

// Called for new and reused rows alike. The display name is also written while a person is linked
// and the field is hidden, so the field is up to date when the link goes away. It is held back
// only if the field has both the focus and unsaved typing; a focused but untouched field still
// follows a rename.
void SpeakerIdentityRow::showSpeaker(const QString &displayName, const std::optional<Person> &linkedPerson)
{
    if (linkedPerson) {
        m_assignmentMenu->setSelectedPerson(*linkedPerson);
        m_moreActions->setAccessibleName(QStringLiteral("More actions for ") + personLabel(*linkedPerson));
    }
    m_linked->setVisible(linkedPerson.has_value());
    m_meetingOnly->setVisible(!linkedPerson);
    // What the user is typing stays until the user is done with it.
    if (!m_field->hasFocus() || !m_field->isModified())
        showDisplayName(displayName);
}

// Offers the same two choices as the linked controls: assign an existing person to this label, or
// ask the owner for a new one.
void SpeakerIdentityRow::fillPersonMenu()
{
    PersonMenuContent{
        m_peopleCatalog.personPickerSections(QString()),
        std::nullopt,
        [this](const Person &person) { m_peopleCatalog.assignPerson(person.id, m_canonicalName); },
        [this] { emit newPersonRequested(m_canonicalName); },
    }
        .fill(*m_personMenu->menu());
}

// Runs on Return and when the field loses its focus, so one edit can bring it here twice; the
// modified flag cleared at the end makes the second call do nothing.
void SpeakerIdentityRow::applyDisplayName()
{
    // Visiting the field without typing saves nothing. Text set by showDisplayName() does not
    // count as typing either, because setText() clears the flag.
    if (!m_field->isModified())
        return;
    // The field loses its focus also when another transcript takes the inspector's place: a name typed for
    // this one must not rename the same label there.
    if (!m_shownTranscript.transcript()
        || m_shownTranscript.transcript()->recordingFolderPath != m_transcriptFolderPath)
        return;
    // An accepted name shows as it is given (trimmed), also while a long meeting's headings are still being rewritten;
    // a refused one gives way to the name still in force.
    if (const std::optional<QString> given = m_transcriptSession.updateSpeakerName(m_canonicalName, m_field->text())) {
        showDisplayName(*given);
    } else {
        // If the label is no longer listed, there is no name to go back to and the typed text
        // stays.
        const QList<TranscriptSessionController::SpeakerNameEntry> entries = m_transcriptSession.speakerNameEntries();
        const auto entry = std::ranges::find(entries, m_canonicalName,
                                             &TranscriptSessionController::SpeakerNameEntry::canonicalName);
        if (entry != entries.end())
            showDisplayName(entry->displayName);
    }
    // Not redundant with setText(): when "Ann" is typed and accepted as "Ann", showDisplayName()
    // returns early and the flag would stay set, so the next loss of focus would send the name
    // again.
    m_field->setModified(false);
}

void SpeakerIdentityRow::showDisplayName(const QString &displayName)
{
    // Setting the same text again would move the cursor to the end and drop the selection and the
    // undo history.
    if (m_field->text() == displayName)
        return;
    // Keeps text set by code from being announced as a change of the field.
    const QSignalBlocker blocker(m_field);
    m_field->setText(displayName);
}
