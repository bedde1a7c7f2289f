#include "models/ParsedTranscriptBody.h"

#include <algorithm>
#include <utility>

namespace {

// What stands between two blocks in a written body.
const QString blockSeparator = QStringLiteral("\n\n");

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
    : m_body(std::move(body))
    , m_blocks(TranscriptBlockParser::parse(m_body))
{
    locateBlocks();
}

bool ParsedTranscriptBody::vanishesWhenEmpty(const TranscriptBlock &block)
{
    return !block.speaker && block.text.view().trimmed().isEmpty()
        && block.headingStyle.kind() != TranscriptBlock::HeadingStyle::Kind::section;
}

void ParsedTranscriptBody::locateBlocks()
{
    // A body is written as its blocks, each on its own, joined by a blank line. Each block's form is compared
    // with the body where it would stand: the whole written body, made to compare, would hold a long meeting
    // once more.
    const QStringView body(m_body);
    qsizetype position = 0;
    const auto follows = [&](QStringView piece) {
        if (body.size() - position < piece.size() || body.sliced(position, piece.size()) != piece)
            return false;
        position += piece.size();
        return true;
    };
    QList<qsizetype> starts;
    starts.reserve(m_blocks.size());
    m_blockStarts.reset();
    for (const TranscriptBlock &block : std::as_const(m_blocks)) {
        if (!starts.isEmpty() && !follows(blockSeparator))
            return;
        starts.append(position);
        if (!follows(TranscriptBlockParser::serializeBlock(block)))
            return;
    }
    const qsizetype formsEnd = position;
    if (!follows(bodyEnd(m_blocks)) || position != body.size())
        return;
    m_blockStarts = std::move(starts);
    m_formsEnd = formsEnd;
}

qsizetype ParsedTranscriptBody::blockEnd(qsizetype index) const
{
    return index + 1 < m_blockStarts->size() ? m_blockStarts->at(index + 1) - blockSeparator.size() : m_formsEnd;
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
    if (!m_blockStarts)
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

    const qsizetype start = m_blockStarts->at(index);
    const qsizetype end = blockEnd(index);
    keepBlocksApart();
    // The body's end follows the text as written.
    m_blocks[index].text = text;
    const QString bodyEndAfter = bodyEnd(m_blocks);
    m_blocks[index].text = reread.isEmpty() ? QString() : reread.first().text;
    // One new text: the shown transcript still holds the old one.
    QString body = takeSpareBody();
    const qsizetype size = m_formsEnd - (end - start) + written.size() + bodyEndAfter.size();
    // With room for the keys that follow, so that the bodies they write fit in the same memory.
    if (body.capacity() < size)
        body.reserve(size + size / 64);
    body.append(QStringView(m_body).first(start)).append(written).append(QStringView(m_body).sliced(end, m_formsEnd - end));
    const qsizetype shift = written.size() - (end - start);
    for (qsizetype later = index + 1; later < m_blockStarts->size(); ++later)
        (*m_blockStarts)[later] += shift;
    m_formsEnd = body.size();
    body.append(bodyEndAfter);
    constexpr qsizetype sparesKept = 2;
    if (m_spareBodies.size() == sparesKept)
        m_spareBodies.removeFirst();
    m_spareBodies.append(std::exchange(m_body, std::move(body)));
    // A text that reads back as less than it is (a heading line that makes no block of its own) is written
    // in full this once; the next edit writes the block as it reads.
    if (TranscriptBlockParser::serializeBlock(m_blocks.at(index)) != written)
        m_blockStarts.reset();
    return BlockTextEdit::textOnly;
}

void ParsedTranscriptBody::keepBlocksApart()
{
    if (m_blocks.isDetached())
        return;
    // The shown turns still hold the blocks as they were. Once nothing else holds the blocks before the last
    // edit, the blocks are written into their memory: changing the shared list would copy every turn of a long
    // meeting into memory handed out anew, at every key.
    if (m_spareBlocks.size() == m_blocks.size() && m_spareBlocks.isDetached()) {
        std::ranges::copy(std::as_const(m_blocks), m_spareBlocks.begin());
        m_spareBlocks.swap(m_blocks);
        return;
    }
    m_spareBlocks = m_blocks;
    m_blocks.detach();
}

QString ParsedTranscriptBody::takeSpareBody()
{
    // One held elsewhere too (by a save under way, a view's reading, a copy of this reading) must stay as it is.
    const auto spare = std::ranges::find_if(std::as_const(m_spareBodies), &QString::isDetached);
    if (spare == m_spareBodies.cend())
        return {};
    QString body = m_spareBodies.takeAt(spare - m_spareBodies.cbegin());
    body.resize(0);
    return body;
}

bool ParsedTranscriptBody::rewrite(QList<TranscriptBlock> blocks)
{
    m_body = TranscriptBlockParser::serialize(blocks);
    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(m_body);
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
    locateBlocks();
    return readsBackAsGiven;
}
