#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// The one sheet for typing a person's name and organization, to create a person or to change one everywhere.
// It only hands the trimmed values over: it neither saves nor closes itself after saving, so a save that the
// caller reports as failed leaves it open with what the user typed; the caller closes it once the save took.
class PersonEditorSheet final : public QDialog {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString explanation;
        QString actionTitle;
    };

    PersonEditorSheet(const Texts &texts, const QString &name, const QString &organization, QWidget *parent);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *organizationField() const { return m_organization; }
    QPushButton *actionButton() const { return m_action; }

signals:
    // The name trimmed and never empty; the organization trimmed, none when that leaves nothing.
    void saveRequested(const QString &name, const std::optional<QString> &organization);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateActionEnabled();
    void requestSave();

    QLineEdit *m_name;
    QLineEdit *m_organization;
    QPushButton *m_action;
};
