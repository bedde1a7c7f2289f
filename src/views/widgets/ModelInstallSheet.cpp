/*
 * Builds a window-modal dialog with a busy bar, one radio-like row per model, and Cancel. A click
 * on a row only goes out as modelChosen: the selection and its marks move when the owner answers
 * with setSelection. Rows are stored in the order of the models array, and both setSelection and
 * modelRow pair a row with its model by that shared position. Every rejection of the dialog goes
 * out as cancelRequested.
 */
#include "views/widgets/ModelInstallSheet.h"

#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QEvent>
#include <QStyleOption>

#include <array>

namespace {

// The constructor appends one row per entry to m_rows, so a position here is also the position of
// that model's row.
constexpr std::array models{WhisperModel::fastEnglish, WhisperModel::multilingualQuality};

// A model as a radio choice: the whole row takes the click, empty room included.
class ModelRow final : public QAbstractButton {
public:
    ModelRow(WhisperModel model, QWidget *parent)
        : QAbstractButton(parent)
        , m_mark(new QLabel(this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(Style::margins(0, Style::Spacing::hairline));
        layout->setSpacing(Style::Spacing::relaxed);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Style::Spacing::hairline);
        auto *title = new QLabel(::title(model), this);
        QFont titleFont = Style::font(Style::TextStyle::callout);
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        auto *detail = new QLabel(::detail(model), this);
        Style::apply(detail, Style::TextStyle::caption, true);
        texts->addWidget(title);
        texts->addWidget(detail);
        layout->addWidget(m_mark);
        layout->addLayout(texts, 1);
        // The labels lie over the button and would take the mouse events themselves; transparent,
        // they let a click on the text reach the row.
        for (QWidget *part : {static_cast<QWidget *>(m_mark), static_cast<QWidget *>(title), static_cast<QWidget *>(detail)})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Not drawn, since paintEvent paints only the focus frame; the title label shows the
        // words.
        setText(::title(model));
        setAccessibleName(::title(model));
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        // toggled fires for clicks and for setChecked alike, but only on a change, so the first
        // mark needs the direct call below.
        connect(this, &QAbstractButton::toggled, this, [this] { updateMark(); });
        updateMark();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    // The mark is a finished pixmap that does not follow the enabled state or the palette, so it
    // is rendered again when either changes.
    void changeEvent(QEvent *event) override
    {
        QAbstractButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
            updateMark();
    }

private:
    void updateMark()
    {
        const QString symbol = isChecked() ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
        const QIcon icon = SymbolIcons::icon(symbol);
        m_mark->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled));
    }

    QLabel *m_mark;
};

} // namespace

ModelInstallSheet::ModelInstallSheet(WhisperModel selectedModel, TranscriptionLanguage selectedLanguage, QWidget *parent)
    : QDialog(parent)
    , m_selectedModel(selectedModel)
{
    setWindowTitle(QStringLiteral("Downloading Local Model"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(440);

    auto *busy = new QProgressBar(this);
    // An empty range makes the bar a moving busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(32, 8);
    auto *heading = new QLabel(QStringLiteral("Downloading Local Model"), this);
    Style::apply(heading, Style::TextStyle::headline);
    auto *explanation = new QLabel(QStringLiteral("Quorvane downloads a model file once. Transcription still runs "
                                                  "locally on this computer."),
                                   this);
    Style::apply(explanation, Style::TextStyle::callout, true);
    explanation->setWordWrap(true);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Style::Spacing::tight);
    texts->addWidget(heading);
    texts->addWidget(explanation);
    auto *header = new QHBoxLayout;
    header->setSpacing(Style::Spacing::inset);
    header->addWidget(busy);
    header->addLayout(texts, 1);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(Style::Spacing::relaxed);
    for (WhisperModel model : models) {
        auto *row = new ModelRow(model, this);
        // The button has already toggled itself when clicked arrives. Clicking the marked row
        // unchecks it and this checks it again; clicking the other row checks it and this unchecks
        // it until setSelection moves the choice.
        connect(row, &QAbstractButton::clicked, this, [this, row, model] {
            // A click never unmarks a row by itself: the mark follows the selected model.
            row->setChecked(model == m_selectedModel);
            // Emitted after the mark is put back, so a setSelection called straight from a handler
            // has the last word.
            emit modelChosen(model);
        });
        m_rows.append(row);
        rows->addWidget(row);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Listens to the dialog rather than the button box, because Escape rejects the dialog without
    // passing through the box.
    connect(this, &QDialog::rejected, this, &ModelInstallSheet::cancelRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::page));
    layout->setSpacing(Style::Spacing::section);
    layout->addLayout(header);
    layout->addLayout(rows);
    layout->addWidget(buttons);
    // Last, because it reads a row from m_rows for each model.
    setSelection(selectedModel, selectedLanguage);
}

void ModelInstallSheet::setSelection(WhisperModel selectedModel, TranscriptionLanguage selectedLanguage)
{
    m_selectedModel = selectedModel;
    for (std::size_t i = 0; i < models.size(); ++i) {
        // No button group makes the rows exclusive, so each one is set, the unselected ones too.
        // setChecked emits no clicked, so this never leads back to modelChosen.
        m_rows.at(qsizetype(i))->setChecked(models.at(i) == selectedModel);
        m_rows.at(qsizetype(i))->setEnabled(supports(models.at(i), selectedLanguage));
    }
}

// The model must be one of the models array: its position there, such as 1 for
// multilingualQuality, is the index into m_rows.
QAbstractButton *ModelInstallSheet::modelRow(WhisperModel model) const
{
    return m_rows.at(qsizetype(std::ranges::find(models, model) - models.begin()));
}
