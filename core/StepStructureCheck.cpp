#include "core/StepStructureCheck.h"

#include "core/StepKeywordFamily.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velto {

namespace {

// Digits past the id limit only need to show that it was passed.
constexpr std::uint64_t kIdCeiling = static_cast<std::uint64_t>(kMaxStepEntityId) + 1;
// Digit and exponent counts stop here, far past any order that matters.
constexpr int kSaturated = 1000000;
// The literal as the message shows it: long runs of digits are cut.
constexpr qsizetype kShownLiteral = 40;
// Longer than the keywords of the schemas a CAD system writes; of a longer
// one the end is kept, which tells a representation, and it matches no
// whole keyword.
constexpr int kLongestKeyword = 64;
// The end of every keyword of a representation, whose third parameter is
// its context.
constexpr std::string_view kRepresentation = "REPRESENTATION";

class StructureScanner {
public:
    explicit StructureScanner(const std::atomic_bool* cancel = nullptr)
        : m_cancel(cancel)
    {
    }

    // Returns false once the scan has failed or was cancelled; the rest of
    // the text is then not needed.
    bool feed(const char* data, std::size_t size)
    {
        if (cancelRequested())
            return false;
        keepEnds(data, size);
        m_counted = data;
        for (std::size_t i = 0; i < size; ++i) {
            m_cursor = data + i;
            if (!step(data[i]))
                return false;
        }
        countLines(m_counted, data + size);
        return true;
    }

    StepStructureScan finish()
    {
        m_counted = m_cursor = nullptr;
        if (m_scan.error.isEmpty() && !m_scan.cancelled)
            checkEnd();
        if (m_scan.error.isEmpty() && !m_scan.cancelled) {
            if (m_state == State::Id)
                endId();
            else if (m_state == State::Literal)
                endLiteral();
        }
        m_scan.entities = m_ids.size();
        m_scan.references = m_refs.size();
        if (m_scan.error.isEmpty() && !m_scan.cancelled)
            checkReferenceGraph();
        if (m_scan.error.isEmpty() && !m_scan.cancelled) {
            StepEntityGraph& graph = m_scan.graph;
            graph.ids = std::move(m_ids);
            graph.lines = std::move(m_lines);
            graph.kinds = std::move(m_kinds);
            graph.families = std::move(m_families);
            graph.refersToDocuments = m_refersToDocuments;
            graph.referenceStart = std::move(m_refStart);
            graph.roles = std::move(m_roles);
        } else {
            m_scan.graph = StepEntityGraph();
        }
        return std::move(m_scan);
    }

private:
    enum class State { Normal, Id, Literal, String, StringQuote, Binary, CommentOpen, Comment, CommentStar };
    enum class LiteralPart { Integer, Fraction, ExponentSign, Exponent };

    // The first bytes of the text and its last ones, to tell a STEP file
    // cut short: what follows its cut is lost, and the references to it
    // would be told as references to entities the file does not define.
    void keepEnds(const char* data, std::size_t size)
    {
        if (m_head.size() < kEndLength)
            m_head.append(data, std::min<qsizetype>(kEndLength - m_head.size(), static_cast<qsizetype>(size)));
        // The last bytes before the blanks at the end: some writers pad a
        // file with a line of blanks, NULs or an end-of-file character.
        const char* end = data + size;
        while (end > data && isPadding(end[-1]))
            --end;
        const auto kept = static_cast<qsizetype>(end - data);
        if (kept >= kEndLength)
            m_tail = QByteArray(end - kEndLength, kEndLength);
        else if (kept > 0)
            m_tail = QByteArray(m_tail + QByteArray(data, kept)).right(kEndLength);
    }

    static bool isPadding(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; }

    // A STEP file starts with ISO-10303-21; and ends with
    // END-ISO-10303-21; (blanks, and the byte-order mark some editors write,
    // aside). A text that starts so, or holds entities, and does not end so
    // was cut short. Anything else is no STEP file at all, which the
    // kernel's parser says.
    void checkEnd()
    {
        static constexpr std::string_view kStart = "ISO-10303-21;";
        static constexpr std::string_view kEnd = "END-ISO-10303-21;";
        QByteArray head = m_head;
        if (head.startsWith("\xEF\xBB\xBF"))
            head.remove(0, 3);
        head = head.trimmed().toUpper();
        // A comment may stand before the start; entities read tell a STEP
        // file as well.
        if (!head.startsWith(QByteArray::fromRawData(kStart.data(), static_cast<qsizetype>(kStart.size())))
            && m_ids.empty())
            return;
        QByteArray tail = m_tail;
        while (!tail.isEmpty() && isPadding(tail.back()))
            tail.chop(1);
        if (tail.toUpper().endsWith(QByteArray::fromRawData(kEnd.data(), static_cast<qsizetype>(kEnd.size()))))
            return;
        QString where;
        if (m_ids.empty())
            where = QStringLiteral("in its header");
        else
            where = QStringLiteral("%1 entity #%2 on line %3")
                        .arg(m_inEntity ? QStringLiteral("in") : QStringLiteral("after"))
                        .arg(static_cast<unsigned long long>(m_ids.back()))
                        .arg(m_lines.back());
        m_scan.error = QStringLiteral("The STEP file cannot be read: it ends early (cut short %1).").arg(where);
    }

    bool cancelRequested()
    {
        if (m_cancel && m_cancel->load(std::memory_order_acquire))
            m_scan.cancelled = true;
        return m_scan.cancelled;
    }

    // Counts the line ends of [begin, end): LF, CR LF or a lone CR. Lines
    // are counted a stretch at a time, up to where an entity opens, rather
    // than character by character.
    void countLines(const char* begin, const char* end)
    {
        if (begin == end)
            return;
        if (m_pendingCr && *begin != '\n')
            ++m_line;
        m_pendingCr = false;
        m_line += static_cast<std::uint32_t>(std::count(begin, end, '\n'));
        const char* cr = begin;
        while ((cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<std::size_t>(end - cr))))) {
            if (++cr == end) {
                m_pendingCr = true; // told at the start of the next stretch
                break;
            }
            if (*cr != '\n')
                ++m_line;
        }
        m_counted = end;
    }

    bool step(char c)
    {
        switch (m_state) {
        case State::Id:
            if (c >= '0' && c <= '9') {
                m_number = std::min(m_number * 10 + static_cast<unsigned>(c - '0'), kIdCeiling);
                ++m_digits;
                keep(c);
                return true;
            }
            if (!endId())
                return false;
            return normal(c);
        case State::Literal:
            if (literal(c))
                return true;
            if (!endLiteral())
                return false;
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
            endElement();
            return normal(c);
        case State::Binary:
            if (c == '"') {
                m_state = State::Normal;
                endElement();
            }
            return true;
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

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static bool isWordCharacter(char c)
    {
        return isDigit(c) || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }

    bool normal(char c)
    {
        // After an entity's parameter list only its ';' may follow.
        if (m_awaitingEnd && !isBlank(c) && c != ';' && c != '/') {
            m_awaitingEnd = false;
            // The next entity's id: the ';' between them was lost. Anything
            // else follows a ')' too many, or one whose '(' was lost.
            return syntaxFault(m_lines.back(),
                c == '#' ? QStringLiteral("its ';' is missing") : QStringLiteral("its parentheses do not pair up"));
        }
        if (m_listWord != ListWord::None && !continueListWord(c))
            return false;
        // A digit right after a letter belongs to a keyword (AXIS2_PLACEMENT_3D).
        const bool afterWord = m_afterWord;
        const bool afterDot = m_afterDot;
        m_afterWord = false;
        m_afterDot = false;
        switch (c) {
        case '#':
            // After a whole value, a reference is a lost comma; a '#' without
            // digits (1.#INF) is told as the word that follows it.
            m_idAfterValue = m_depth > 0 && m_elementOpen[m_depth] && m_elementDone[m_depth];
            if (m_depth > 0 && !m_idAfterValue && !countElement())
                return false;
            m_state = State::Id;
            m_number = 0;
            m_digits = 0;
            m_text.clear();
            return true;
        case '\'':
            if (m_depth > 0 && !countElement())
                return false;
            m_state = State::String;
            return true;
        case '"':
            if (m_depth > 0 && !countElement())
                return false;
            m_state = State::Binary;
            return true;
        case '/':
            m_state = State::CommentOpen;
            return true;
        case '(':
            if (m_depth > 0 && !countElement())
                return false;
            if (m_depth == 0 && m_readingKeyword) {
                m_complex = m_keywordLength == 0;
                endKeyword();
            }
            // A part of a complex instance, (REPRESENTATION('',(#2),#3) ...),
            // holds its parameters one list down.
            if (m_depth == 1 && m_complex) {
                m_representationPart = m_wordIsRepresentation;
                m_partParameter = 0;
            }
            if (++m_depth > kMaxStepListNesting) {
                m_scan.deepestList = m_depth;
                m_scan.error = QStringLiteral("The STEP file cannot be read: its lists are nested more than %1 deep.")
                                   .arg(kMaxStepListNesting);
                return false;
            }
            m_scan.deepestList = std::max(m_scan.deepestList, m_depth);
            m_elements[m_depth] = 0;
            m_elementOpen[m_depth] = false;
            m_elementDone[m_depth] = false;
            m_inEnumeration = false;
            if (m_depth == 1)
                m_parameter = 0;
            return true;
        case ')':
            m_inEnumeration = false;
            if (m_depth > 0 && --m_depth == 0 && m_inEntity)
                m_awaitingEnd = true;
            endElement();
            return true;
        case ',':
            m_inEnumeration = false;
            if (m_depth > 0) {
                m_elementOpen[m_depth] = false;
                m_elementDone[m_depth] = false;
            }
            if (m_depth == 1)
                ++m_parameter;
            if (m_depth == 2)
                ++m_partParameter;
            return true;
        case ';':
            // A statement ends only outside its lists: one inside a list
            // (strings are read apart) ends an entity that lost a ')'.
            if (m_depth > 0) {
                countLines(m_counted, m_cursor);
                return syntaxFault(m_line, QStringLiteral("a ')' is missing"));
            }
            m_inEntity = false;
            m_readingKeyword = false;
            m_awaitingEnd = false;
            return true;
        default:
            break;
        }
        if (m_depth > 0 && !isBlank(c) && !countElement())
            return false;
        // An enumeration value between its dots (.T.), the unset value $ and
        // the derived value * are whole values.
        if (m_depth > 0 && c == '.') {
            if (m_inEnumeration)
                endElement();
            m_inEnumeration = !m_inEnumeration;
            m_afterDot = m_inEnumeration;
            return true;
        }
        if (m_depth > 0 && (c == '$' || c == '*')) {
            endElement();
            return true;
        }
        if (m_depth > 0 && !afterWord && (isDigit(c) || c == '+' || c == '-')) {
            startLiteral(c);
            return true;
        }
        m_afterWord = isWordCharacter(c);
        m_afterDot = c == '.';
        // Between dots a word is an enumeration value (.T.); anywhere else in
        // a list it must name the type of the value that follows it.
        if (m_depth > 0 && m_afterWord && !afterWord && !afterDot)
            startListWord(c);
        if (m_readingKeyword && m_afterWord)
            keepKeyword(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        return true;
    }

    void startListWord(char c)
    {
        m_listWord = ListWord::Reading;
        // At the top of a complex instance the words are its parts' keywords.
        m_readingPart = m_complex && m_depth == 1 && m_inEntity;
        m_partLength = 0;
        if (m_readingPart)
            keepPart(c);
        countLines(m_counted, m_cursor);
        m_wordLine = m_line;
        m_text.clear();
        keep(c);
        m_wordTailLength = 0;
        keepWordTail(c);
    }

    // The end of the list word being read, in upper case.
    void keepWordTail(char c)
    {
        if (m_wordTailLength == kRepresentation.size()) {
            std::memmove(m_wordTail, m_wordTail + 1, kRepresentation.size() - 1);
            --m_wordTailLength;
        }
        m_wordTail[m_wordTailLength++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    // A word inside a list is a typed value's keyword, LENGTH_MEASURE(2.),
    // and its list must follow. Any other word (nan, Infinity, a value that
    // lost its parenthesis) is a syntax fault that the kernel's parser skips
    // with a note, leaving an entity its translators crash or spin on.
    // Blanks and comments may stand before the parenthesis.
    bool continueListWord(char c)
    {
        if (m_listWord == ListWord::Reading && isWordCharacter(c)) {
            keep(c);
            keepWordTail(c);
            if (m_readingPart)
                keepPart(c);
            return true;
        }
        if (c == '(') {
            m_listWord = ListWord::None;
            m_wordIsRepresentation = std::string_view(m_wordTail, m_wordTailLength) == kRepresentation;
            if (m_readingPart) {
                m_readingPart = false;
                const std::string_view part(m_part, static_cast<std::size_t>(m_partLength));
                m_families.back() = combinedStepKeywordFamily(m_families.back(), stepKeywordFamily(part));
                noteDocumentReference(part);
            }
            return true;
        }
        if (isBlank(c) || c == '/') {
            m_listWord = ListWord::Ended;
            return true;
        }
        const QString where = m_inEntity && !m_ids.empty()
            ? QStringLiteral("entity #%1").arg(static_cast<unsigned long long>(m_ids.back()))
            : QStringLiteral("the header");
        m_scan.error = QStringLiteral("The STEP file cannot be read: %1 on line %2 holds \"%3\", which is not a STEP "
                                      "value.")
                           .arg(where)
                           .arg(m_wordLine)
                           .arg(QString::fromLatin1(m_text));
        return false;
    }

    void noteDocumentReference(std::string_view keyword)
    {
        if (keyword == "PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS" || keyword == "APPLIED_DOCUMENT_REFERENCE")
            m_refersToDocuments = true;
    }

    // The keyword of a complex instance's part, in upper case; of a long
    // one, its start.
    void keepPart(char c)
    {
        if (m_partLength < kLongestKeyword)
            m_part[m_partLength++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    void keepKeyword(char c)
    {
        if (m_keywordLength == kLongestKeyword) {
            std::memmove(m_keyword, m_keyword + 1, kLongestKeyword - 1);
            --m_keywordLength;
            m_keywordCut = true;
        }
        m_keyword[m_keywordLength++] = c;
    }

    // Only the keywords the count of faces and edges looks at are told
    // apart; any other, and a complex instance (no keyword), is Other.
    void endKeyword()
    {
        m_readingKeyword = false;
        static const struct {
            const char* keyword;
            StepEntityKind kind;
        } known[] = {
            { "ADVANCED_FACE", StepEntityKind::Face },
            { "FACE_SURFACE", StepEntityKind::Face },
            { "ORIENTED_FACE", StepEntityKind::OrientedFace },
            { "CLOSED_SHELL", StepEntityKind::ClosedShell },
            { "OPEN_SHELL", StepEntityKind::FaceSet },
            { "CONNECTED_FACE_SET", StepEntityKind::FaceSet },
            { "EDGE_CURVE", StepEntityKind::Edge },
            { "ORIENTED_EDGE", StepEntityKind::OrientedEdge },
            { "FACE_BOUND", StepEntityKind::Bound },
            { "FACE_OUTER_BOUND", StepEntityKind::Bound },
            { "EDGE_LOOP", StepEntityKind::EdgeLoop },
            { "POLY_LOOP", StepEntityKind::PolyLoop },
            { "MANIFOLD_SOLID_BREP", StepEntityKind::Solid },
            { "BREP_WITH_VOIDS", StepEntityKind::Solid },
            { "FACETED_BREP", StepEntityKind::Solid },
            { "SHAPE_DEFINITION_REPRESENTATION", StepEntityKind::ShapeDefinition },
            { "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION", StepEntityKind::ComponentShape },
        };
        // Keywords are case-insensitive: they are kept in upper case.
        const std::string_view keyword(m_keyword, static_cast<std::size_t>(m_keywordLength));
        m_families.back() = stepKeywordFamily(keyword);
        m_noShape.back() = !m_keywordCut && stepKeywordCarriesNoShape(keyword);
        noteDocumentReference(keyword);
        for (const auto& entry : known) {
            if (!m_keywordCut && keyword == entry.keyword) {
                m_kinds.back() = entry.kind;
                return;
            }
        }
        if (keyword.size() >= kRepresentation.size()
            && keyword.substr(keyword.size() - kRepresentation.size()) == kRepresentation)
            m_kinds.back() = StepEntityKind::Representation;
    }

    // What a reference at the current place in the entity names: the
    // faces of a face set are its second parameter, a list; the face of an
    // oriented face is its third parameter, the edge of an oriented edge its
    // fourth, the context of a representation its third; what a shape
    // definition defines is its first, the placement of a component's shape
    // its second.
    StepReferenceRole currentRole() const
    {
        switch (m_kinds.back()) {
        case StepEntityKind::FaceSet:
        case StepEntityKind::ClosedShell:
            return m_depth == 2 && m_parameter == 1 ? StepReferenceRole::Face : StepReferenceRole::Other;
        case StepEntityKind::OrientedFace:
            return m_depth == 1 && m_parameter == 2 ? StepReferenceRole::Face : StepReferenceRole::Other;
        case StepEntityKind::OrientedEdge:
            return m_depth == 1 && m_parameter == 3 ? StepReferenceRole::Edge : StepReferenceRole::Other;
        case StepEntityKind::Representation:
            return m_depth == 1 && m_parameter == 2 ? StepReferenceRole::Context : StepReferenceRole::Other;
        case StepEntityKind::ShapeDefinition:
            return m_depth == 1 && m_parameter == 0 ? StepReferenceRole::Definition : StepReferenceRole::Other;
        case StepEntityKind::ComponentShape:
            return m_depth == 1 && m_parameter == 1 ? StepReferenceRole::Definition : StepReferenceRole::Other;
        default:
            return m_complex && m_representationPart && m_depth == 2 && m_partParameter == 2
                ? StepReferenceRole::Context
                : StepReferenceRole::Other;
        }
    }

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // An element is counted by its first character; a comma ends it.
    bool countElement()
    {
        if (m_elementOpen[m_depth] && m_elementDone[m_depth]) {
            // The parts of a complex instance follow one another without a
            // comma; anywhere else a value that follows another without one
            // (a lost comma) is a syntax fault that the kernel's parser gets
            // past by dropping or shifting what follows.
            if (m_complex && m_depth == 1 && m_inEntity) {
                m_elementDone[m_depth] = false;
                return true;
            }
            return syntaxFault();
        }
        if (m_elementOpen[m_depth])
            return true;
        m_elementOpen[m_depth] = true;
        const int elements = ++m_elements[m_depth];
        m_scan.longestList = std::max(m_scan.longestList, elements);
        if (elements <= kMaxStepListElements)
            return true;
        const QString where = m_inEntity && !m_ids.empty()
            ? QStringLiteral("entity #%1").arg(static_cast<unsigned long long>(m_ids.back()))
            : QStringLiteral("the header");
        m_scan.error = QStringLiteral("The STEP file cannot be read: %1 holds a list of more than %2 elements.")
                           .arg(where)
                           .arg(kMaxStepListElements);
        return false;
    }

    // The value being read at the current list depth is whole: the next
    // thing in the list must be a comma or its end.
    void endElement()
    {
        if (m_depth > 0)
            m_elementDone[m_depth] = true;
    }

    bool syntaxFault()
    {
        countLines(m_counted, m_cursor);
        return syntaxFault(m_line, {});
    }

    // `what`, when given, says what is wrong in words.
    bool syntaxFault(std::uint32_t line, const QString& what)
    {
        const QString where = m_inEntity && !m_ids.empty()
            ? QStringLiteral("entity #%1").arg(static_cast<unsigned long long>(m_ids.back()))
            : QStringLiteral("the header");
        m_scan.error = QStringLiteral("The STEP file cannot be read: its syntax is broken in %1 on line %2%3.")
                           .arg(where)
                           .arg(line)
                           .arg(what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what));
        return false;
    }

    void keep(char c)
    {
        if (m_text.size() < kShownLiteral)
            m_text.append(c);
        else if (m_text.size() == kShownLiteral)
            m_text.append("...");
    }

    // Ids beyond the kernel's limit are refused when the id ends.
    bool endId()
    {
        m_state = State::Normal;
        if (m_digits == 0) {
            // A '#' glued to a number (1.#INF): the word that follows is
            // read as part of that value, and refused as a word.
            if (std::exchange(m_idAfterValue, false))
                m_elementDone[m_depth] = false;
            return true;
        }
        if (std::exchange(m_idAfterValue, false))
            return syntaxFault();
        if (m_number > static_cast<std::uint64_t>(kMaxStepEntityId)) {
            m_scan.error = QStringLiteral("The STEP file cannot be read: entity id #%1 is larger than %2.")
                               .arg(QString::fromLatin1(m_text))
                               .arg(kMaxStepEntityId);
            return false;
        }
        if (m_depth == 0 && !m_inEntity) {
            // "#12 = ..." opens an entity instance.
            m_ids.push_back(m_number);
            countLines(m_counted, m_cursor);
            m_lines.push_back(m_line);
            m_kinds.push_back(StepEntityKind::Other);
            m_families.push_back(StepKeywordFamily::Shape);
            m_noShape.push_back(0);
            m_refStart.push_back(static_cast<std::uint32_t>(m_refs.size()));
            m_inEntity = true;
            m_complex = false;
            m_representationPart = false;
            m_readingKeyword = true;
            m_keywordLength = 0;
            m_keywordCut = false;
        } else if (m_inEntity && m_depth > 0) {
            m_refs.push_back(m_number);
            m_roles.push_back(currentRole());
        }
        endElement();
        return true;
    }

    // A number inside a parameter list: sign, digits, an optional fraction
    // and an optional exponent. Only its decimal order is worked out, so a
    // literal of any length costs nothing more.
    void startLiteral(char c)
    {
        m_state = State::Literal;
        m_literalPart = LiteralPart::Integer;
        m_significantDigits = 0;
        m_fractionZeros = 0;
        m_exponent = 0;
        m_exponentNegative = false;
        m_sawDigit = false;
        m_text.clear();
        keep(c);
        if (isDigit(c))
            integerDigit(c);
    }

    void integerDigit(char c)
    {
        m_sawDigit = true;
        if (m_significantDigits > 0 || c != '0')
            m_significantDigits = std::min(m_significantDigits + 1, kSaturated);
    }

    // Takes one more character of the literal; false when it ends it.
    bool literal(char c)
    {
        switch (m_literalPart) {
        case LiteralPart::Integer:
            if (isDigit(c))
                integerDigit(c);
            else if (c == '.' && m_sawDigit)
                m_literalPart = LiteralPart::Fraction;
            else if ((c == 'E' || c == 'e') && m_sawDigit)
                m_literalPart = LiteralPart::ExponentSign;
            else
                return false;
            break;
        case LiteralPart::Fraction:
            if (isDigit(c)) {
                if (m_significantDigits == 0 && m_fractionZeros >= 0) {
                    // Zeros before the first significant digit lower the
                    // order; the first other digit ends the count.
                    if (c == '0')
                        m_fractionZeros = std::min(m_fractionZeros + 1, kSaturated);
                    else
                        m_fractionZeros = -m_fractionZeros - 1;
                }
            } else if (c == 'E' || c == 'e') {
                m_literalPart = LiteralPart::ExponentSign;
            } else {
                return false;
            }
            break;
        case LiteralPart::ExponentSign:
            m_literalPart = LiteralPart::Exponent;
            if (c == '+' || c == '-') {
                m_exponentNegative = c == '-';
                break;
            }
            if (!isDigit(c))
                return false;
            [[fallthrough]];
        case LiteralPart::Exponent:
            if (!isDigit(c))
                return false;
            m_exponent = std::min(m_exponent * 10 + (c - '0'), kSaturated);
            break;
        }
        keep(c);
        return true;
    }

    bool endLiteral()
    {
        m_state = State::Normal;
        // A sign alone is no value yet: what follows it is told as a word.
        if (m_sawDigit)
            endElement();
        const int exponent = m_exponentNegative ? -m_exponent : m_exponent;
        int order = 0;
        if (m_significantDigits > 0)
            order = m_significantDigits - 1 + exponent;
        else if (m_fractionZeros < 0)
            order = m_fractionZeros + exponent; // -(zeros + 1) + exponent
        else
            return true; // zero
        if (order < kMaxStepNumberExponent)
            return true;
        const QString where = m_inEntity && !m_ids.empty()
            ? QStringLiteral("entity #%1").arg(static_cast<unsigned long long>(m_ids.back()))
            : QStringLiteral("the header");
        m_scan.error = QStringLiteral("The STEP file cannot be read: %1 holds the number %2, far beyond the size "
                                      "of any part.")
                           .arg(where, QString::fromLatin1(m_text));
        return false;
    }

    void checkReferenceGraph()
    {
        const std::size_t count = m_ids.size();
        m_refStart.push_back(static_cast<std::uint32_t>(m_refs.size()));

        std::uint64_t maxId = 0;
        for (std::uint64_t id : m_ids)
            maxId = std::max(maxId, id);
        constexpr std::uint32_t kNone = StepEntityGraph::kNone;
        StepEntityGraph& graph = m_scan.graph;
        const bool dense = maxId <= 4 * count + 1024;
        if (dense)
            graph.denseIndex.assign(static_cast<std::size_t>(maxId) + 1, kNone);
        else
            graph.sparseIndex.reserve(count);
        for (std::size_t n = 0; n < count; ++n) {
            const auto index = static_cast<std::uint32_t>(n);
            std::uint32_t first = kNone;
            if (dense) {
                std::uint32_t& slot = graph.denseIndex[static_cast<std::size_t>(m_ids[n])];
                if (slot == kNone)
                    slot = index;
                else
                    first = slot;
            } else {
                const auto [it, added] = graph.sparseIndex.emplace(m_ids[n], index);
                if (!added)
                    first = it->second;
            }
            if (first != kNone) {
                // The kernel keeps one of the two and resolves every
                // reference to it, so a damaged copy reads as another part.
                m_scan.error = QStringLiteral("The STEP file cannot be read: entity #%1 is defined twice (lines %2 and "
                                              "%3).")
                                   .arg(static_cast<unsigned long long>(m_ids[n]))
                                   .arg(m_lines[first])
                                   .arg(m_lines[n]);
                return;
            }
        }
        const auto indexOf = [&graph, dense, maxId](std::uint64_t id) {
            if (dense)
                return id <= maxId ? graph.denseIndex[static_cast<std::size_t>(id)] : kNone;
            return graph.indexOf(id);
        };
        std::vector<std::uint32_t>& targets = graph.targets;
        targets.resize(m_refs.size());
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
        // The walk also finds each set of entities that all reach one
        // another (Tarjan's way: `order` is when an entity was first met,
        // `low` the earliest entity it reaches back to that is still in
        // `open`); such a set is a loop, and it is refused unless every
        // entity in it may loop.
        enum : std::uint8_t { Unvisited, OnPath, Done };
        std::vector<std::uint8_t> mark(count, Unvisited);
        std::vector<std::uint32_t> length(count, 1);
        std::vector<std::uint32_t> order(count, 0);
        std::vector<std::uint32_t> low(count, 0);
        std::vector<std::uint8_t> inOpen(count, 0);
        std::vector<std::uint32_t> open;
        std::uint32_t met = 0;
        struct Frame {
            std::uint32_t node;
            std::uint32_t next;
        };
        std::vector<Frame> chain;
        const auto enter = [&](std::uint32_t node) {
            mark[node] = OnPath;
            order[node] = low[node] = met++;
            inOpen[node] = 1;
            open.push_back(node);
            chain.push_back({ node, m_refStart[node] });
        };
        for (std::uint32_t root = 0; root < count; ++root) {
            if ((root & 0xffff) == 0 && cancelRequested())
                return;
            if (mark[root] != Unvisited)
                continue;
            enter(root);
            while (!chain.empty()) {
                Frame& frame = chain.back();
                if (frame.next == m_refStart[frame.node + 1]) {
                    const std::uint32_t node = frame.node;
                    mark[node] = Done;
                    chain.pop_back();
                    if (low[node] == order[node] && !closeLoop(node, open, inOpen))
                        return;
                    if (!chain.empty()) {
                        const std::uint32_t parent = chain.back().node;
                        low[parent] = std::min(low[parent], low[node]);
                        length[parent] = std::max(length[parent], length[node] + 1);
                        if (!withinChainLimit(length[parent]))
                            return;
                    }
                    continue;
                }
                const std::uint32_t node = frame.node;
                const std::uint32_t target = targets[frame.next++];
                if (target == kNone)
                    continue;
                if (target == node) {
                    if (mayLoop(node))
                        continue;
                    m_scan.error = QStringLiteral("The STEP file cannot be read: entity #%1 refers to itself.")
                                       .arg(static_cast<unsigned long long>(m_ids[node]));
                    return;
                }
                if (mark[target] == Unvisited) {
                    enter(target);
                    if (!withinChainLimit(static_cast<std::uint32_t>(chain.size())))
                        return;
                    continue;
                }
                if (inOpen[target])
                    low[node] = std::min(low[node], order[target]);
                // A reference back along the path adds nothing to its length.
                if (mark[target] == Done) {
                    length[node] = std::max(length[node], length[target] + 1);
                    if (!withinChainLimit(length[node]))
                        return;
                }
            }
        }
        m_scan.longestChain = std::max(m_scan.longestChain, count > 0 ? 1 : 0);
    }

    // The entities of `open` from `root` on reach one another: more than
    // one of them is a loop, which only entities that may loop may form.
    bool closeLoop(std::uint32_t root, std::vector<std::uint32_t>& open, std::vector<std::uint8_t>& inOpen)
    {
        bool allMayLoop = true;
        std::size_t members = 0;
        std::uint32_t member = 0;
        do {
            member = open.back();
            open.pop_back();
            inOpen[member] = 0;
            ++members;
            allMayLoop = allMayLoop && mayLoop(member);
        } while (member != root);
        if (members == 1 || allMayLoop)
            return true;
        m_scan.error
            = QStringLiteral("The STEP file cannot be read: entity #%1 refers back to itself through other entities.")
                  .arg(static_cast<unsigned long long>(m_ids[root]));
        return false;
    }

    // A loop may run through annotations, presentation and drawings, which
    // the schema makes loop, and through management data, which no shape
    // is read from; a loop through any entity of the shapes is refused.
    bool mayLoop(std::uint32_t entity) const { return stepFamilyMayLoop(m_families[entity]) || m_noShape[entity] != 0; }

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

    const std::atomic_bool* m_cancel = nullptr;
    State m_state = State::Normal;
    std::uint64_t m_number = 0;
    int m_digits = 0;
    QByteArray m_text; // the id or literal being read, for messages
    LiteralPart m_literalPart = LiteralPart::Integer;
    int m_significantDigits = 0; // integer digits from the first non-zero one
    int m_fractionZeros = 0; // zeros after the point; -(zeros + 1) once a digit follows
    int m_exponent = 0;
    bool m_exponentNegative = false;
    bool m_sawDigit = false;
    bool m_afterWord = false;
    bool m_afterDot = false;
    // A word met inside a list: being read, or ended and waiting for its
    // parenthesis; the line it started on.
    enum class ListWord { None, Reading, Ended };
    ListWord m_listWord = ListWord::None;
    std::uint32_t m_wordLine = 0;
    char m_wordTail[kRepresentation.size()] = {};
    std::size_t m_wordTailLength = 0;
    // The list word just ended by its parenthesis names a representation.
    bool m_wordIsRepresentation = false;
    // The entity is a complex instance; the part being read is a
    // representation, at this parameter.
    bool m_complex = false;
    bool m_representationPart = false;
    int m_partParameter = 0;
    int m_depth = 0;
    // Per open list (index = depth): its elements so far, and whether the
    // last one is still being read.
    int m_elements[kMaxStepListNesting + 1] = {};
    bool m_elementOpen[kMaxStepListNesting + 1] = {};
    // ... and whether that one is whole, so that a comma or the list's end
    // must follow.
    bool m_elementDone[kMaxStepListNesting + 1] = {};
    bool m_inEnumeration = false;
    bool m_idAfterValue = false; // the '#' being read follows a whole value
    bool m_inEntity = false;
    bool m_awaitingEnd = false; // the entity's parameter list has closed: its ';' follows
    static constexpr qsizetype kEndLength = 64;
    QByteArray m_head; // the text's first bytes
    QByteArray m_tail; // and its last
    // The line the text up to m_counted ends on, a CR at its end still to be
    // told from CR LF; m_cursor is the character being read.
    std::uint32_t m_line = 1;
    bool m_pendingCr = false;
    const char* m_counted = nullptr;
    const char* m_cursor = nullptr;
    // The keyword of the entity being read, until its parameter list opens.
    bool m_readingKeyword = false;
    char m_keyword[kLongestKeyword] = {};
    // The keyword of the complex instance's part being read.
    bool m_readingPart = false;
    char m_part[kLongestKeyword] = {};
    int m_partLength = 0;
    int m_keywordLength = 0;
    bool m_keywordCut = false; // its start was dropped
    int m_parameter = 0; // the entity's parameter being read (from 0)
    std::vector<std::uint64_t> m_ids; // entity n's id
    std::vector<std::uint32_t> m_lines; // the line entity n starts on
    std::vector<StepEntityKind> m_kinds;
    std::vector<StepKeywordFamily> m_families;
    std::vector<std::uint8_t> m_noShape; // entity n is management data (stepKeywordCarriesNoShape)
    bool m_refersToDocuments = false;
    std::vector<std::uint32_t> m_refStart; // entity n's references start here in m_refs
    std::vector<std::uint64_t> m_refs;
    std::vector<StepReferenceRole> m_roles; // of each reference in m_refs
    StepStructureScan m_scan;
};

} // namespace

std::uint32_t StepEntityGraph::indexOf(std::uint64_t id) const
{
    if (!denseIndex.empty() || sparseIndex.empty())
        return id < denseIndex.size() ? denseIndex[static_cast<std::size_t>(id)] : kNone;
    const auto it = sparseIndex.find(id);
    return it == sparseIndex.end() ? kNone : it->second;
}

StepStructureScan scanStepStructure(std::istream& stream, const std::atomic_bool* cancel)
{
    StructureScanner scanner(cancel);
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
