#include "models/ParsedTranscriptBody.h"

#include <algorithm>
#include <utility>

namespace {

// What stands between two blocks in a written body.
const QString blockSeparator = QStringLiteral("\n\n");

// Which spare blocks are as many as the turns.
auto asMany(qsizetype count)
{
    return [count](const QList<TranscriptBlock> &blocks) { return blocks.size() == count; };
}

// What the serializer adds after all blocks: it depends on the last line with any text, which lies in the
// last block whose form has any.
QString bodyEnd(const QList<TranscriptBlock> &blocks)
{
    for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
        const QString form = TranscriptBlockParser::serializeBlock(*block);
        if (!form.trimmed().isEmpty())
            return TranscriptBlockParser::serialize({*block}).sliced(form.size());
    }
    return {};
}

bool haveSameTurns(const QList<TranscriptBlock> &blocks, const QList<TranscriptBlock> &otherBlocks)
{
    return std::ranges::equal(blocks, otherBlocks, [](const TranscriptBlock &block, const TranscriptBlock &other) {
        return block.headingStyle == other.headingStyle && block.speaker == other.speaker;
    });
}

} // namespace

ParsedTranscriptBody::ParsedTranscriptBody(QString body)
    : m_source(std::move(body))
    , m_blocks(TranscriptBlockParser::parse(m_source))
    , m_formsFound(formsStandInSource())
{
}

QString ParsedTranscriptBody::body() const
{
    return m_edited ? written().whole() : m_source;
}

WrittenTranscriptBody ParsedTranscriptBody::written() const
{
    return m_edited ? WrittenTranscriptBody(m_blocks, m_end, m_differentForm) : WrittenTranscriptBody(m_source);
}

bool ParsedTranscriptBody::isUnchangedReadingOf(const QString &body) const
{
    return !m_edited && m_source.constData() == body.constData() && m_source.size() == body.size();
}

bool ParsedTranscriptBody::vanishesWhenEmpty(const TranscriptBlock &block)
{
    return !block.speaker && block.text.view().trimmed().isEmpty()
        && block.headingStyle.kind() != TranscriptBlock::HeadingStyle::Kind::section;
}

bool ParsedTranscriptBody::formsStandInSource() const
{
    // A body is written as its blocks, each on its own, joined by a blank line. Each block's form is compared
    // with the body where it would stand: the whole written body, made to compare, would hold a long meeting
    // once more. In a body written otherwise (blanks after a turn's text, more blank lines between turns), a form
    // is looked for past the blank space that reading passed over.
    const QStringView body(m_source);
    const auto standsAt = [&body](qsizetype position, QStringView piece) {
        return body.size() - position >= piece.size() && body.sliced(position, piece.size()) == piece;
    };
    qsizetype position = 0;
    bool first = true;
    for (const TranscriptBlock &block : std::as_const(m_blocks)) {
        const QString form = TranscriptBlockParser::serializeBlock(block);
        const bool joined = first || standsAt(position, blockSeparator);
        qsizetype start = first ? position : position + blockSeparator.size();
        if (!joined || !standsAt(start, form)) {
            start = position;
            while (start < body.size() && body.at(start).isSpace())
                ++start;
            if (!standsAt(start, form))
                return false;
        }
        position = start + form.size();
        first = false;
    }
    return true;
}

QString ParsedTranscriptBody::editedForm(qsizetype index) const
{
    if (m_differentForm && m_differentForm->first == index)
        return m_differentForm->second;
    return TranscriptBlockParser::serializeBlock(m_blocks.at(index));
}

ParsedTranscriptBody::BlockTextEdit ParsedTranscriptBody::setBlockText(qsizetype blockID, const QString &text)
{
    const auto found = std::ranges::find(std::as_const(m_blocks), blockID, &TranscriptBlock::id);
    if (found == m_blocks.cend())
        return BlockTextEdit::noSuchBlock;
    const qsizetype index = found - m_blocks.cbegin();
    TranscriptBlock changed = *found;
    changed.text = text;
    const auto rewritten = [&] {
        QList<TranscriptBlock> blocks = m_blocks;
        blocks[index] = std::move(changed);
        return rewrite(std::move(blocks)) ? BlockTextEdit::textOnly : BlockTextEdit::turnsChanged;
    };
    if (!m_formsFound || m_differentForm)
        return rewritten();

    // Lines are read one by one, so the block's lines read alone as they read within the body, once written
    // as a body of its own, which keeps a last line that reading would trim into a heading. Unless the new text
    // holds a heading of its own, the other blocks stay as they are.
    const QString written = TranscriptBlockParser::serializeBlock(changed);
    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(TranscriptBlockParser::serialize({changed}));
    const bool staysOneBlock = reread.size() == 1 ? haveSameTurns(reread, {changed})
                                                  : reread.isEmpty() && vanishesWhenEmpty(changed);
    if (!staysOneBlock)
        return rewritten();

    // The first edit of a body written otherwise than its blocks write it joins it anew, which may change it.
    const bool formChanged = !m_edited || written != editedForm(index);
    keepBlocksApart();
    // The body's end follows the text as written.
    m_blocks[index].text = text;
    QString end = bodyEnd(m_blocks);
    m_blocks[index].text = reread.isEmpty() ? QString() : reread.first().text;
    if (formChanged || end != m_end)
        ++m_bodyRevision;
    m_end = std::move(end);
    m_edited = true;
    if (TranscriptBlockParser::serializeBlock(m_blocks.at(index)) != written)
        m_differentForm = std::pair(index, written);
    return BlockTextEdit::textOnly;
}

void ParsedTranscriptBody::keepBlocksApart()
{
    if (m_blocks.isDetached())
        return;
    // The shown turns still hold the blocks as they were. Changing the shared list would copy every turn of a long
    // meeting into memory handed out anew, at every key: spare blocks that nothing else holds are written instead.
    if (std::optional<QList<TranscriptBlock>> spare = m_spareBlocks.take(asMany(m_blocks.size()))) {
        std::ranges::copy(std::as_const(m_blocks), spare->begin());
        m_spareBlocks.keep(std::exchange(m_blocks, std::move(*spare)));
        return;
    }
    m_spareBlocks.keep(m_blocks);
    m_blocks.detach();
}

bool ParsedTranscriptBody::rewrite(QList<TranscriptBlock> blocks)
{
    const QString before = body();
    m_source = TranscriptBlockParser::serialize(blocks);
    if (m_source != before)
        ++m_bodyRevision;
    m_edited = false;
    m_differentForm.reset();
    m_end.clear();
    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(m_source);
    QList<TranscriptBlock> written = blocks;
    written.removeIf(&ParsedTranscriptBody::vanishesWhenEmpty);
    const bool readsBackAsGiven = haveSameTurns(reread, written) && reread.size() == written.size();
    if (readsBackAsGiven) {
        // The turns read back as they were given: each takes its text as read, and the emptied ones stay.
        qsizetype next = 0;
        for (qsizetype position = 0; position < blocks.size(); ++position) {
            TranscriptBlock &block = blocks[position];
            block.id = position;
            block.text = vanishesWhenEmpty(block) ? QString() : reread.at(next++).text;
        }
        m_blocks = std::move(blocks);
    } else {
        m_blocks = reread;
    }
    m_formsFound = formsStandInSource();
    return readsBackAsGiven;
}

bool ParsedTranscriptBody::wantsSpareBlocks() const
{
    return !m_spareBlocks.hasFree(asMany(m_blocks.size()));
}

QList<TranscriptBlock> ParsedTranscriptBody::makeSpareBlocks(qsizetype blockCount, const FaultIn &faultIn)
{
    QList<TranscriptBlock> blocks;
    if (blockCount > 0) {
        blocks.reserve(blockCount);
        faultIn(blocks.data(), blocks.capacity() * qsizetype(sizeof(TranscriptBlock)));
        blocks.resize(blockCount);
    }
    return blocks;
}

QList<TranscriptBlock> ParsedTranscriptBody::keepSpareBlocks(QList<TranscriptBlock> blocks)
{
    // Blocks made for as many turns as there were: a split or a merge since makes them of no use.
    const auto fits = asMany(m_blocks.size());
    if (!fits(blocks))
        return blocks;
    return m_spareBlocks.offer(std::move(blocks), fits).value_or(QList<TranscriptBlock>());
}
