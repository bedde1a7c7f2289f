#pragma once

#include "models/Person.h"
#include "views/widgets/PersonMenuContent.h"

#include <QToolButton>

// The pull-down that a linked speaker shows for its person: the person's name as its label, and the ranked
// people to pick from, the linked one checked, with "New Person…" below. It changes nothing itself: its host
// says what it lists (asked each time it opens) and what a choice does.
class PersonAssignmentMenu final : public QToolButton {
    Q_OBJECT

public:
    using SectionsProvider = std::function<QList<PersonRankingSection>()>;

    PersonAssignmentMenu(SectionsProvider sections, QWidget *parent);

    void setSelectedPerson(const Person &person);
    const Person &selectedPerson() const { return m_selectedPerson; }
    // The person's whole label; text() is what the button's width leaves of it.
    const QString &label() const { return m_label; }

    // The label takes the width the row leaves, however long the name, so the row's other controls stay
    // inside a narrow inspector.
    QSize minimumSizeHint() const override;

signals:
    void personChosen(const Person &person);
    void newPersonChosen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillMenu();
    // Shortens the label at its end, so that a long organization gives way before the person's name does.
    void elideLabel();

    SectionsProvider m_sections;
    Person m_selectedPerson;
    QString m_label;
};
