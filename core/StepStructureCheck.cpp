#include "core/StepStructureCheck.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velto {

namespace {

// Ids beyond 18 digits are saturated: no writer gets near them, and two such
// ids only ever merge, never split, an entity.
constexpr std::uint64_t kIdCeiling = 999'999'999'999'999'999ULL;

class StructureScanner {
public:
    // Returns false once the scan has failed; the rest of the text is then
    // not needed.
    bool feed(const char* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            if (!step(data[i]))
                return false;
        }
        return true;
    }

    StepStructureScan finish()
    {
        endNumber();
        m_scan.entities = m_ids.size();
        m_scan.references = m_refs.size();
        if (m_scan.error.isEmpty())
            checkReferenceGraph();
        return std::move(m_scan);
    }

private:
    enum class State { Normal, Number, String, StringQuote, CommentOpen, Comment, CommentStar };

    bool step(char c)
    {
        switch (m_state) {
        case State::Number:
            if (c >= '0' && c <= '9') {
                m_number = m_number >= kIdCeiling / 10 ? kIdCeiling : m_number * 10 + static_cast<unsigned>(c - '0');
                ++m_digits;
                return true;
            }
            endNumber();
            return normal(c);
        case State::String:
            if (c == '\'')
                m_state = State::StringQuote;
            return true;
        case State::StringQuote:
            // Two quotes stand for one inside a string.
            if (c == '\'') {
                m_state = State::String;
                return true;
            }
            m_state = State::Normal;
            return normal(c);
        case State::CommentOpen:
            if (c == '*') {
                m_state = State::Comment;
                return true;
            }
            m_state = State::Normal;
            return normal(c);
        case State::Comment:
            if (c == '*')
                m_state = State::CommentStar;
            return true;
        case State::CommentStar:
            m_state = c == '/' ? State::Normal : c == '*' ? State::CommentStar : State::Comment;
            return true;
        case State::Normal:
            return normal(c);
        }
        return true;
    }

    bool normal(char c)
    {
        switch (c) {
        case '#':
            m_state = State::Number;
            m_number = 0;
            m_digits = 0;
            return true;
        case '\'':
            m_state = State::String;
            return true;
        case '/':
            m_state = State::CommentOpen;
            return true;
        case '(':
            if (++m_depth > kMaxStepListNesting) {
                m_scan.deepestList = m_depth;
                m_scan.error = QStringLiteral("The STEP file cannot be read: its lists are nested more than %1 deep.")
                                   .arg(kMaxStepListNesting);
                return false;
            }
            m_scan.deepestList = std::max(m_scan.deepestList, m_depth);
            return true;
        case ')':
            if (m_depth > 0)
                --m_depth;
            return true;
        case ';':
            // A statement ends only outside its lists; a truncated or
            // unbalanced one is the reader's to report.
            if (m_depth == 0)
                m_inEntity = false;
            return true;
        default:
            return true;
        }
    }

    void endNumber()
    {
        if (m_state != State::Number)
            return;
        m_state = State::Normal;
        if (m_digits == 0)
            return;
        if (m_depth == 0 && !m_inEntity) {
            // "#12 = ..." opens an entity instance.
            m_ids.push_back(m_number);
            m_refStart.push_back(static_cast<std::uint32_t>(m_refs.size()));
            m_inEntity = true;
        } else if (m_inEntity && m_depth > 0) {
            m_refs.push_back(m_number);
        }
    }

    void checkReferenceGraph()
    {
        const std::size_t count = m_ids.size();
        m_refStart.push_back(static_cast<std::uint32_t>(m_refs.size()));

        // Ids are dense in nearly every file: a table beats hashing by far.
        std::uint64_t maxId = 0;
        for (std::uint64_t id : m_ids)
            maxId = std::max(maxId, id);
        constexpr std::uint32_t kNone = UINT32_MAX;
        std::vector<std::uint32_t> table;
        std::unordered_map<std::uint64_t, std::uint32_t> map;
        const bool dense = maxId <= 4 * count + 1024;
        if (dense)
            table.assign(static_cast<std::size_t>(maxId) + 1, kNone);
        else
            map.reserve(count);
        for (std::size_t n = 0; n < count; ++n) {
            const auto index = static_cast<std::uint32_t>(n);
            // The first definition of a repeated id counts.
            if (dense) {
                std::uint32_t& slot = table[static_cast<std::size_t>(m_ids[n])];
                if (slot == kNone)
                    slot = index;
            } else {
                map.emplace(m_ids[n], index);
            }
        }
        const auto indexOf = [&](std::uint64_t id) -> std::uint32_t {
            if (dense)
                return id <= maxId ? table[static_cast<std::size_t>(id)] : kNone;
            const auto it = map.find(id);
            return it == map.end() ? kNone : it->second;
        };
        std::vector<std::uint32_t> targets(m_refs.size());
        for (std::size_t r = 0; r < m_refs.size(); ++r) {
            targets[r] = indexOf(m_refs[r]);
            if (targets[r] == kNone) {
                // The translator follows such a reference into a null entity
                // and crashes.
                const auto owner = static_cast<std::size_t>(
                    std::upper_bound(m_refStart.begin(), m_refStart.end(), static_cast<std::uint32_t>(r))
                    - m_refStart.begin() - 1);
                const unsigned long long from = m_ids[owner];
                const unsigned long long to = m_refs[r];
                m_scan.error
                    = QStringLiteral("The STEP file cannot be read: entity #%1 refers to #%2, which the file does not "
                                     "define.")
                          .arg(from)
                          .arg(to);
                return;
            }
        }
        m_refs.clear();
        m_refs.shrink_to_fit();

        // Depth-first over every entity; `chain` holds the entities on the
        // current path and `length` the longest path below a finished one.
        enum : std::uint8_t { Unvisited, OnPath, Done };
        std::vector<std::uint8_t> mark(count, Unvisited);
        std::vector<std::uint32_t> length(count, 1);
        struct Frame {
            std::uint32_t node;
            std::uint32_t next;
        };
        std::vector<Frame> chain;
        for (std::uint32_t root = 0; root < count; ++root) {
            if (mark[root] != Unvisited)
                continue;
            mark[root] = OnPath;
            chain.push_back({ root, m_refStart[root] });
            while (!chain.empty()) {
                Frame& frame = chain.back();
                if (frame.next == m_refStart[frame.node + 1]) {
                    mark[frame.node] = Done;
                    const std::uint32_t finished = length[frame.node];
                    chain.pop_back();
                    if (!chain.empty()) {
                        length[chain.back().node] = std::max(length[chain.back().node], finished + 1);
                        if (!withinChainLimit(length[chain.back().node]))
                            return;
                    }
                    continue;
                }
                const std::uint32_t target = targets[frame.next++];
                if (target == kNone)
                    continue;
                if (mark[target] == OnPath) {
                    const unsigned long long id = m_ids[target];
                    m_scan.error = target == frame.node
                        ? QStringLiteral("The STEP file cannot be read: entity #%1 refers to itself.").arg(id)
                        : QStringLiteral(
                            "The STEP file cannot be read: entity #%1 refers back to itself through other entities.")
                              .arg(id);
                    return;
                }
                if (mark[target] == Done) {
                    length[frame.node] = std::max(length[frame.node], length[target] + 1);
                    if (!withinChainLimit(length[frame.node]))
                        return;
                } else {
                    mark[target] = OnPath;
                    chain.push_back({ target, m_refStart[target] });
                    if (!withinChainLimit(static_cast<std::uint32_t>(chain.size())))
                        return;
                }
            }
        }
        m_scan.longestChain = std::max(m_scan.longestChain, count > 0 ? 1 : 0);
    }

    bool withinChainLimit(std::uint32_t entitiesOnPath)
    {
        m_scan.longestChain = std::max(m_scan.longestChain, static_cast<int>(entitiesOnPath));
        if (m_scan.longestChain <= kMaxStepReferenceChain)
            return true;
        m_scan.error
            = QStringLiteral("The STEP file cannot be read: its entity references are chained more than %1 deep.")
                  .arg(kMaxStepReferenceChain);
        return false;
    }

    State m_state = State::Normal;
    std::uint64_t m_number = 0;
    int m_digits = 0;
    int m_depth = 0;
    bool m_inEntity = false;
    std::vector<std::uint64_t> m_ids; // entity n's id
    std::vector<std::uint32_t> m_refStart; // entity n's references start here in m_refs
    std::vector<std::uint64_t> m_refs;
    StepStructureScan m_scan;
};

} // namespace

StepStructureScan scanStepStructure(std::istream& stream)
{
    StructureScanner scanner;
    std::vector<char> buffer(1 << 20);
    while (stream) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(stream.gcount());
        if (got == 0 || !scanner.feed(buffer.data(), got))
            break;
    }
    return scanner.finish();
}

StepStructureScan scanStepStructure(QByteArrayView text)
{
    StructureScanner scanner;
    scanner.feed(text.data(), static_cast<std::size_t>(text.size()));
    return scanner.finish();
}

} // namespace velto
