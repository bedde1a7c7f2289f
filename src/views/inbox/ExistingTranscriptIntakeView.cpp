/*
 * Rebuilds a column of file cards whenever the list of artifacts changes and keeps one button per
 * card in step with it. setArtifacts stores the list, deletes the old cards and has makeRow build
 * the new ones. makeRow also appends its button to m_buttons, so position i there and in
 * m_artifacts means the same file. updateButtons relies on that pairing to combine the promotion
 * flag with each file's own state.
 */
#include "views/inbox/ExistingTranscriptIntakeView.h"

#include "views/widgets/BareLayouts.h"
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "views/widgets/SymbolLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

QString kindSymbol(SourceArtifactKind kind)
{
    switch (kind) {
    case SourceArtifactKind::captions: return QStringLiteral("captions.bubble");
    case SourceArtifactKind::chat: return QStringLiteral("bubble.left.and.bubble.right");
    case SourceArtifactKind::text: return QStringLiteral("doc.text");
    }
    return {};
}

} // namespace

ExistingTranscriptIntakeView::ExistingTranscriptIntakeView(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout)
{
    setMaximumWidth(720);
    auto *layout = bareColumn(this, Style::Spacing::relaxed);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto *heading = new QLabel(QStringLiteral("Existing transcripts"), this);
    Style::apply(heading, Style::TextStyle::headline);
    auto *explanation = new QLabel(QStringLiteral("Use an existing VTT, SRT, or TXT file as the editable archive "
                                                  "transcript. Quorvane will not run transcription or replace "
                                                  "another saved transcript."),
                                   this);
    Style::apply(explanation, Style::TextStyle::caption, true);
    explanation->setWordWrap(true);
    layout->addWidget(divider);
    layout->addWidget(heading);
    layout->addWidget(explanation);

    // A folder may hold many text files: the rows keep their height and scroll below the heading.
    auto *rows = new QWidget;
    rows->setLayout(m_rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(Style::Spacing::relaxed);
    // The stretch stays the last item, so that a few cards gather at the top; setArtifacts counts
    // on it being there.
    m_rows->addStretch(1);
    m_scrollArea = new QScrollArea(this);
    // The layout is already set at this point, as QScrollArea asks, and the area now owns the
    // widget.
    m_scrollArea->setWidget(rows);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles are drawn on the view's own background.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns this property on for the widget it is given.
    rows->setAutoFillBackground(false);
    layout->addWidget(m_scrollArea, 1);
}

bool ExistingTranscriptIntakeView::hasTimestamps(const SourceArtifact &artifact)
{
    return std::ranges::any_of(artifact.entries, [](const SourceArtifactEntry &entry) { return entry.timestamp.has_value(); });
}

bool ExistingTranscriptIntakeView::canBePromoted(const SourceArtifact &artifact)
{
    // Missing timestamps do not count against a file: plain text with one entry and no error can
    // be chosen.
    return !artifact.parseError && !artifact.entries.isEmpty();
}

void ExistingTranscriptIntakeView::setArtifacts(const QList<SourceArtifact> &artifacts)
{
    // An equal list leaves the cards alone, so a repeated refresh rebuilds nothing and the scroll
    // position stays.
    if (artifacts == m_artifacts)
        return;
    m_artifacts = artifacts;
    // The pointers go before the buttons they point to, which are deleted with their rows below.
    m_buttons.clear();
    // Every row goes; the closing stretch stays.
    while (m_rows->count() > 1) {
        // takeAt hands over the item but does not delete its widget, so both are deleted here.
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Inserting at the index keeps the cards ahead of the stretch: three files take places 0 to 2
    // and the stretch moves to 3.
    for (qsizetype index = 0; index < m_artifacts.size(); ++index)
        m_rows->insertWidget(int(index), makeRow(m_artifacts.at(index)));
    updateButtons();
}

void ExistingTranscriptIntakeView::setPromoting(bool promoting)
{
    // Kept as a flag, so that cards rebuilt during a promotion come out disabled too.
    m_isPromoting = promoting;
    updateButtons();
}

// Besides returning the card, adds its button to m_buttons, so it must run once per artifact and
// in list order.
QWidget *ExistingTranscriptIntakeView::makeRow(const SourceArtifact &artifact)
{
    // A row's rounded tile on the control background.
    auto *row = new RoundedPanel(&Style::controlBackground, Style::Radius::card, this);
    // Never squeezed below its contents: the list scrolls instead.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Style::margins(Style::Spacing::relaxed));
    layout->setSpacing(Style::Spacing::inset);

    auto *icon = new QLabel(row);
    icon->setFixedWidth(18);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    icon->setPixmap(SymbolIcons::icon(kindSymbol(artifact.kind), Style::secondaryText(palette()))
                        .pixmap(QSize(16, 16), devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Style::Spacing::tight);
    auto *name = new SymbolLabel(Style::TextStyle::callout, SymbolLabel::Tone::plain, row);
    QFont nameFont = Style::font(Style::TextStyle::callout);
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    name->setElided(Qt::ElideMiddle);
    name->setText(artifact.originalFileName);
    name->setObjectName(QStringLiteral("intake-file-name"));
    auto *path = new SymbolLabel(Style::TextStyle::caption2, SymbolLabel::Tone::secondary, row);
    path->setElided(Qt::ElideMiddle);
    path->setText(artifact.relativePath);
    auto *state = new SymbolLabel(Style::TextStyle::caption,
                                  artifact.parseError ? SymbolLabel::Tone::warning : SymbolLabel::Tone::secondary, row);
    state->setObjectName(QStringLiteral("intake-file-state"));
    // A parse error goes first and hides the timestamp state, even if the artifact has entries.
    if (artifact.parseError) {
        state->setText(*artifact.parseError);
    } else if (hasTimestamps(artifact)) {
        state->setSymbol(QStringLiteral("clock"));
        state->setText(QStringLiteral("Media timestamps recognized"));
    } else {
        state->setSymbol(QStringLiteral("clock.badge.questionmark"));
        state->setText(QStringLiteral("No media timestamps; seeking will be unavailable"));
    }
    texts->addWidget(name);
    texts->addWidget(path);
    texts->addWidget(state);
    layout->addLayout(texts, 1);
    layout->addSpacing(Style::Spacing::regular);

    auto *use = new QPushButton(QStringLiteral("Use as Transcript"), row);
    use->setAccessibleName(QStringLiteral("Use ") + artifact.originalFileName + QStringLiteral(" as transcript"));
    // The lambda holds its own copy of the artifact, so it does not depend on m_artifacts, which
    // setArtifacts replaces.
    connect(use, &QPushButton::clicked, this, [this, artifact] { emit promotionRequested(artifact); });
    layout->addWidget(use, 0, Qt::AlignTop);
    m_buttons.append(use);
    return row;
}

void ExistingTranscriptIntakeView::updateButtons()
{
    // Both conditions are needed: with no promotion running an unparsed file stays disabled, and
    // during one every button is.
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setEnabled(!m_isPromoting && canBePromoted(m_artifacts.at(i)));
}
