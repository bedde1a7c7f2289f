/*
 * Shows a form with a name and an optional organization, and emits the trimmed values when the
 * action button is clicked. The button is enabled only while the trimmed name has characters,
 * which is checked at construction and after each edit of the name. Emitting saveRequested leaves
 * the dialog open, so the same values can be sent again.
 */
#include "views/widgets/PersonEditorSheet.h"

#include "views/widgets/SheetColumn.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PersonEditorSheet::PersonEditorSheet(const Texts &texts, const QString &name, const QString &organization,
                                     QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(name, this))
    , m_organization(new QLineEdit(organization, this))
{
    QVBoxLayout *column = makeSheetColumn(*this, texts.title, texts.explanation, 420);

    m_name->setAccessibleName(QStringLiteral("Person name"));
    m_organization->setAccessibleName(QStringLiteral("Person organization, optional"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Organization (optional)"), m_organization);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_action = buttons->addButton(texts.actionTitle, QDialogButtonBox::AcceptRole);
    m_action->setDefault(true);
    // The action hands the values over and waits for the caller; only Cancel and Escape close the sheet here.
    connect(m_action, &QPushButton::clicked, this, &PersonEditorSheet::requestSave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    column->addLayout(form);
    column->addWidget(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &PersonEditorSheet::updateActionEnabled);
    // The starting name was set before the connection existed, so the button's first state is
    // worked out here.
    updateActionEnabled();
}

void PersonEditorSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
    // After the focus has settled, so that typing replaces the starting name.
    QTimer::singleShot(0, m_name, &QLineEdit::selectAll);
}

void PersonEditorSheet::updateActionEnabled()
{
    m_action->setEnabled(!m_name->text().trimmed().isEmpty());
}

void PersonEditorSheet::requestSave()
{
    const QString name = m_name->text().trimmed();
    // Checks again on its own, so the promise that the emitted name is never empty does not rest
    // on the button's state.
    if (name.isEmpty())
        return;
    const QString organization = m_organization->text().trimmed();
    // An organization of spaces only trims to nothing and goes out as no organization, not as an
    // empty string.
    emit saveRequested(name, organization.isEmpty() ? std::nullopt : std::optional(organization));
}
