#pragma once

#include "EditingWorkspace.h"
#include "SessionControllers.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

class QMenu;

// The speakers of the default body, as its turns name them.
inline const QString speaker1 = QStringLiteral("Speaker 1");
inline const QString speaker2 = QStringLiteral("Speaker 2");

// The open transcript of an editing workspace with its speakers named and linked as a test needs, over the
// real people catalog of the workspace's archive: only the controllers the speaker views take are built.
class SpeakerViewTest {
public:
    explicit SpeakerViewTest(const QString &body = SpeakerEditingWorkspace::defaultBody);

    Person createPerson(const QString &name, const std::optional<QString> &organization = std::nullopt);
    void showWith(const QMap<QString, QString> &speakerNames, const QMap<QString, QUuid> &speakerPersonIDs);
    QStringList peopleNames();
    void damageCatalog();

    PeopleControllers &controllers() { return *workspace.controllers; }

    SpeakerEditingWorkspace workspace;
};

// Runs the queued refreshes and the deletion of closed sheets.
void settle();

// What the menu lists once it is about to show, as the user sees it, with the rows of a list it holds among its
// items: a section or a heading as "[title]", a separator as "---", an item or a row by its text with "✓" before it
// when it carries a symbol other than "New Person…"'s.
QStringList menuEntries(QMenu &menu);
// Opens the menu's content and picks the item with this text.
void pickMenuItem(QMenu &menu, const QString &text);
