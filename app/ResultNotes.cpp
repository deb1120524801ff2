/*
 * Turns the English remarks of the dimensioning commands into sentences in the interface's
 * language. A remark is matched against the patterns of kKinds; the first row that fits gives the
 * wording, and the captured pieces, each shown as the row says, fill its placeholders. sentences()
 * does this for a whole run of notes, gathers what belongs together under a key, then counts it
 * and adds the part names. The table holds source text that is translated at each call, and a
 * remark no row fits stays in English.
 */
#include "app/ResultNotes.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <map>

namespace {

// How a part of a remark the pattern takes apart is shown.
enum class Shown {
    // Must stay the first enumerator: a row of kKinds that gives fewer than three values, or {},
    // is filled up with zeros, which read as None, so a capture the row does not mention is
    // dropped.
    None, // not shown: the remark names its part already
    Plain, // as it is: a number, a feature id
    Part, // a part id, named as the tree names the part
    SubShape, // "<part>/F12": the face or edge alone, its part being the remark's
    Reason, // a remark of its own, worded in turn
};

// One kind of remark: the English the commands write (the pattern, whole),
// the window's wording with the shown parts as %1, %2 in order, and the
// wording for several remarks of the kind about different things (%1 how
// many, %2 which), given where `subject` names the part that differs.
struct Kind {
    // A regular expression without anchors: patterns() adds them. Captures are counted from 1,
    // also one that is not shown, and `shown` and `subject` go by that count.
    const char* pattern;
    // Looked up at run time under the context "ResultNotes", so the QT_TRANSLATE_NOOP context must
    // match. Its %1, %2 count the shown pieces, not the captures: a piece marked None takes no
    // number.
    const char* one;
    // Null where remarks of the kind are not joined; sentences() then gathers them by their
    // finished wording.
    const char* many;
    // One value per capture, in the pattern's order. A fourth capture would need a longer array
    // and a higher limit in wordRemark().
    std::array<Shown, 3> shown;
    int subject; // 1-based part of the pattern; 0: none
};

// The remarks the automatic dimensioning commands make: their own, and those
// of the recognisers and planners they run.
const Kind kKinds[] = {
    { "The points have no offset along the chosen direction",
        QT_TRANSLATE_NOOP("ResultNotes", "The points have no offset along the chosen direction"), nullptr, {}, 0 },
    { "The points have no offset along the chosen axis",
        QT_TRANSLATE_NOOP("ResultNotes", "The points have no offset along the chosen axis"), nullptr, {}, 0 },
    { "Wall (\\S+) is a rounded \\(fillet\\) edge: use blends dimension",
        QT_TRANSLATE_NOOP("ResultNotes", "Wall %1 is a rounded (fillet) edge: it takes a chamfer/fillet callout"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 walls are rounded (fillet) edges and take chamfer/fillet callouts: %2"),
        { Shown::SubShape }, 1 },
    { "Wall (\\S+) is a 45-degree chamfer: use blends dimension",
        QT_TRANSLATE_NOOP("ResultNotes", "Wall %1 is a 45\u00b0 chamfer: it takes a chamfer/fillet callout"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 walls are 45\u00b0 chamfers and take chamfer/fillet callouts: %2"),
        { Shown::SubShape }, 1 },
    { "Wall (\\S+) along (\\S+) skipped: repeats .*",
        QT_TRANSLATE_NOOP("ResultNotes", "The position of wall %1 along %2 was left out: it repeats another dimension"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 wall positions were left out because they repeat other dimensions: %2"),
        { Shown::SubShape, Shown::Plain }, 1 },
    { "(\\S+): no arc edge of radius (\\S+) to anchor",
        QT_TRANSLATE_NOOP("ResultNotes", "%1: no arc edge of radius %2 to attach the callout to"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 fillets have no arc edge to attach their callout to: %2"),
        { Shown::Plain, Shown::Plain }, 1 },
    { "(\\S+): no bevel-width edge to anchor",
        QT_TRANSLATE_NOOP("ResultNotes", "%1: no bevel-width edge to attach the callout to"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 chamfers have no bevel-width edge to attach their callout to: %2"),
        { Shown::Plain }, 1 },
    { "(\\S+): no anchor face", QT_TRANSLATE_NOOP("ResultNotes", "%1: no face to attach the callout to"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 features have no face to attach their callout to: %2"), { Shown::Plain },
        1 },
    { "(\\S+): no view shows a line of it; its callout is left off the drawing",
        QT_TRANSLATE_NOOP("ResultNotes", "%1: no view shows a line of it, so its callout is left off the drawing"),
        QT_TRANSLATE_NOOP(
            "ResultNotes", "%1 callouts are left off the drawing because no view shows a line of them: %2"),
        { Shown::Plain }, 1 },
    { "No machined profile recognized for (\\S+): (.*)",
        QT_TRANSLATE_NOOP("ResultNotes", "No machined outline was recognised: %1"), nullptr,
        { Shown::None, Shown::Reason }, 0 },
    { "not a profile-cut part", QT_TRANSLATE_NOOP("ResultNotes", "the part is not cut out of a plate or block"),
        nullptr, {}, 0 },
    { "Outer profile has no measurable walls",
        QT_TRANSLATE_NOOP("ResultNotes", "its outer outline has no walls to measure"), nullptr, {}, 0 },
    { "Dominant face has no outer wire",
        QT_TRANSLATE_NOOP("ResultNotes", "its largest flat face has no outer boundary"), nullptr, {}, 0 },
    { "No dominant planar face found", QT_TRANSLATE_NOOP("ResultNotes", "it has no largest flat face"), nullptr, {},
        0 },
    { "Profile recognition needs a plate or solid-block part \\(got (\\S+)\\)",
        QT_TRANSLATE_NOOP("ResultNotes", "outline recognition needs a plate or a solid block (this part is %1)"),
        nullptr, { Shown::Reason }, 0 },
    // The kinds of part recognition tells apart, as the remark above names
    // them.
    { "unknown", QT_TRANSLATE_NOOP("ResultNotes", "of no known kind"), nullptr, {}, 0 },
    { "turned-shaft", QT_TRANSLATE_NOOP("ResultNotes", "a turned part"), nullptr, {}, 0 },
    { "bent-sheet", QT_TRANSLATE_NOOP("ResultNotes", "a bent sheet"), nullptr, {}, 0 },
    { "angle", QT_TRANSLATE_NOOP("ResultNotes", "an angle section"), nullptr, {}, 0 },
    { "box-section", QT_TRANSLATE_NOOP("ResultNotes", "a box section"), nullptr, {}, 0 },
    { "Profile recognition failed: (.*)", QT_TRANSLATE_NOOP("ResultNotes", "outline recognition failed: %1"), nullptr,
        { Shown::Plain }, 0 },
    { "No datum vertex found: position dimensions skipped",
        QT_TRANSLATE_NOOP("ResultNotes", "No datum corner was found, so the hole positions were left out"), nullptr, {},
        0 },
    { "No origin vertex found: progressive dimensions skipped",
        QT_TRANSLATE_NOOP("ResultNotes", "No origin corner was found, so the progressive dimensions were left out"),
        nullptr, {}, 0 },
    { "Hole (\\d+): no circular edge matches the pilot diameter",
        QT_TRANSLATE_NOOP("ResultNotes", "Hole %1: no circular edge matches its pilot diameter"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 holes have no circular edge that matches their pilot diameter: %2"),
        { Shown::Plain }, 1 },
    { "Hole (\\d+): colored faces match several hole classes",
        QT_TRANSLATE_NOOP("ResultNotes", "Hole %1: its coloured faces match several hole classes"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 holes have coloured faces that match several hole classes: %2"),
        { Shown::Plain }, 1 },
    { "Callout (.+) skipped: no usable circular edge",
        QT_TRANSLATE_NOOP("ResultNotes", "Callout %1 was left out: it has no usable circular edge"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 hole callouts were left out for want of a usable circular edge: %2"),
        { Shown::Plain }, 1 },
    { "Cannot resolve (\\S+)", QT_TRANSLATE_NOOP("ResultNotes", "%1 could not be found in the model"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 references could not be found in the model: %2"), { Shown::SubShape }, 1 },
    { "bend-(\\d+): no arc edge of radius (\\S+), radius note skipped",
        QT_TRANSLATE_NOOP("ResultNotes", "Bend %1: no arc edge of radius %2, so its radius note was left out"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 bends have no arc edge of their radius, so their notes were left out: %2"),
        { Shown::Plain, Shown::Plain }, 1 },
    { "bend-(\\d+): inner cylinder not resolved, radius note skipped",
        QT_TRANSLATE_NOOP("ResultNotes", "Bend %1: its inner face was not found, so its radius note was left out"),
        QT_TRANSLATE_NOOP("ResultNotes", "%1 bends have no inner face found, so their radius notes were left out: %2"),
        { Shown::Plain }, 1 },
    { "no bends recognized", QT_TRANSLATE_NOOP("ResultNotes", "No bends were recognised"), nullptr, {}, 0 },
    { "no straight runs recognized", QT_TRANSLATE_NOOP("ResultNotes", "No straight flanges were recognised"), nullptr,
        {}, 0 },
    { "run (F\\d+): no adjacent inner face to measure to",
        QT_TRANSLATE_NOOP("ResultNotes", "Flange %1: no inner face beside it to measure to"), nullptr, { Shown::Plain },
        0 },
    { "run (F\\d+): bend too shallow for an inside flange dimension, skipped",
        QT_TRANSLATE_NOOP(
            "ResultNotes", "Flange %1 was left out: its bend is too shallow for an inside flange dimension"),
        nullptr, { Shown::Plain }, 0 },
    { "run (F\\d+): bends around different axes, skipped",
        QT_TRANSLATE_NOOP("ResultNotes", "Flange %1 was left out: its bends turn about different axes"), nullptr,
        { Shown::Plain }, 0 },
    { "run (F\\d+): web ends unresolved, skipped",
        QT_TRANSLATE_NOOP("ResultNotes", "Flange %1 was left out: the ends of its web were not found"), nullptr,
        { Shown::Plain }, 0 },
    { "run (F\\d+): more than two bends attach, skipped",
        QT_TRANSLATE_NOOP("ResultNotes", "Flange %1 was left out: more than two bends meet it"), nullptr,
        { Shown::Plain }, 0 },
    { "no free tip found for a thickness dimension",
        QT_TRANSLATE_NOOP("ResultNotes", "No free edge was found for the thickness dimension"), nullptr, {}, 0 },
    { "part is not a recognized angle steel",
        QT_TRANSLATE_NOOP("ResultNotes", "The part is not recognised as an angle section"), nullptr, {}, 0 },
    { "angle profile faces unresolved",
        QT_TRANSLATE_NOOP("ResultNotes", "The faces of the angle section were not found"), nullptr, {}, 0 },
    { "part is not a recognized box section",
        QT_TRANSLATE_NOOP("ResultNotes", "The part is not recognised as a box section"), nullptr, {}, 0 },
    { "box-section outer faces unresolved",
        QT_TRANSLATE_NOOP("ResultNotes", "The outer faces of the box section were not found"), nullptr, {}, 0 },
    { "box-section wall faces unresolved",
        QT_TRANSLATE_NOOP("ResultNotes", "The wall faces of the box section were not found"), nullptr, {}, 0 },
    { "box-section axes are not orthogonal",
        QT_TRANSLATE_NOOP("ResultNotes", "The axes of the box section are not square to each other"), nullptr, {}, 0 },
    { "Assembly placement needs at least 2 parts",
        QT_TRANSLATE_NOOP("ResultNotes", "Placing parts needs at least 2 parts"), nullptr, {}, 0 },
    { "It has no planar contact with another part and was kept as a datum",
        QT_TRANSLATE_NOOP("ResultNotes", "It touches no other part on a flat face, so it was kept as a datum"), nullptr,
        {}, 0 },
    { "It touches another part, but got no placement dimension",
        QT_TRANSLATE_NOOP("ResultNotes", "It touches another part, but no placement dimension could be made"), nullptr,
        {}, 0 },
    { "No planar face contact between \"(.*)\" and \"(.*)\"",
        QT_TRANSLATE_NOOP("ResultNotes", "It has no flat face against the part it sits on"), nullptr, {}, 0 },
    { "The arrangement could not be shown and was taken back: (.*)",
        QT_TRANSLATE_NOOP("ResultNotes", "The arrangement could not be shown and was taken back: %1"), nullptr,
        { Shown::Plain }, 0 },
    { "No model loaded", QT_TRANSLATE_NOOP("ResultNotes", "No model is loaded"), nullptr, {}, 0 },
    { "No part loaded", QT_TRANSLATE_NOOP("ResultNotes", "No model is loaded"), nullptr, {}, 0 },
    { "Viewer is not ready", QT_TRANSLATE_NOOP("ResultNotes", "The 3D view is not ready"), nullptr, {}, 0 },
};

struct Worded {
    int kind = -1; // into kKinds; -1: a remark the window does not know
    QString text;
    QString subject;
};

// The compiled form of kKinds, in the same order: wordRemark() uses an index into this list as an
// index into the table, so no row may be left out or moved here.
const std::vector<QRegularExpression>& patterns()
{
    static const std::vector<QRegularExpression> compiled = [] {
        std::vector<QRegularExpression> list;
        // \A and \z make the pattern cover the whole remark, so "unknown" does not fit "unknown
        // error". The (?:...) holds any alternatives together between the anchors and, being
        // non-capturing, leaves the capture numbers as the table counts them.
        for (const Kind& kind : kKinds)
            list.emplace_back(QStringLiteral("\\A(?:%1)\\z").arg(QString::fromUtf8(kind.pattern)));
        return list;
    }();
    return compiled;
}

// The text with %1 to %9 replaced by the values in one pass, so that a
// value holding "%2" stays as it is.
QString fillText(const QString& text, const QStringList& values)
{
    QString out;
    out.reserve(text.size());
    // Placeholders are looked for in `text` alone, not in what has been put in: "%1 (%2 times)"
    // with the values "a%2" and "3" gives "a%2 (3 times)".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // One digit is read, so "%10" is the first value followed by a 0. The bound on i keeps a
        // percent sign at the end of the text from reading past it.
        if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const qsizetype index = text[i + 1].unicode() - u'1';
            // A number with no value for it falls through and is copied as written: with one
            // value, "%2" stays "%2".
            if (index < values.size()) {
                out += values[index];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The piece after the last slash, so a part id that has slashes itself is cut off whole: "a/b/F12"
// gives "F12". An id without a slash comes back unchanged.
QString subShapeShown(const QString& id)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? id : id.mid(slash + 1);
}

Worded wordRemark(const QString& english, const ResultNotes::PartName& partName)
{
    // The patterns are anchored, so a space or line break at either end would keep a known remark
    // from fitting.
    const QString remark = english.trimmed();
    const std::vector<QRegularExpression>& all = patterns();
    // The first row that fits wins. A new pattern with a loose capture such as (\S+) belongs below
    // a narrower one that would fit the same remark.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QRegularExpressionMatch match = all[i].match(remark);
        if (!match.hasMatch())
            continue;
        const Kind& kind = kKinds[i];
        Worded worded;
        worded.kind = static_cast<int>(i);
        QStringList values;
        // Capture 0 is the whole remark, so the pieces start at 1. lastCapturedIndex() is 0 for a
        // row without captures, and the limit of 3 is the size of Kind::shown.
        for (int part = 1; part <= match.lastCapturedIndex() && part <= 3; ++part) {
            const QString captured = match.captured(part);
            QString shown;
            switch (kind.shown[static_cast<std::size_t>(part - 1)]) {
            case Shown::None:
                // Goes on with the next capture, not just out of the switch, so nothing is added
                // to `values` and later pieces move up. In "No machined profile recognized for p1:
                // not a profile-cut part" p1 is dropped and the reason, capture 2, becomes %1.
                continue;
            case Shown::Plain:
                shown = captured;
                break;
            case Shown::Part:
                shown = partName ? partName(captured) : captured;
                break;
            case Shown::SubShape:
                shown = subShapeShown(captured);
                break;
            case Shown::Reason:
                // The reason is looked up as a remark of its own: "(got angle)" captures "angle",
                // which is worded "an angle section". An unknown reason stays in English. The
                // recursion ends because the capture is shorter than the remark around it.
                shown = wordRemark(captured, partName).text;
                break;
            }
            // Compared with the capture number, not with the place in `values`, which differs once
            // a piece has been left out.
            if (part == kind.subject)
                worded.subject = shown;
            values << shown;
        }
        worded.text = fillText(QCoreApplication::translate("ResultNotes", kind.one), values);
        return worded;
    }
    return { -1, remark, {} };
}

} // namespace

QString ResultNotes::fill(const QString& text, const QStringList& values)
{
    return fillText(text, values);
}

QString ResultNotes::word(const QString& english, const PartName& partName)
{
    return wordRemark(english, partName).text;
}

// With five names and `shown` 3 this gives "a, b, c and 2 more"; with exactly three, all are
// listed and nothing is added.
QString ResultNotes::shortList(const QStringList& names, int shown)
{
    if (names.size() <= shown)
        return names.join(QStringLiteral(", "));
    return fillText(tr("%1 and %2 more"),
        { names.mid(0, shown).join(QStringLiteral(", ")), QString::number(names.size() - shown) });
}

// The first loop words the notes and gathers them under keys, the second makes one line of each
// gathered entry. Empty `notes` give an empty list.
QStringList ResultNotes::sentences(
    const std::vector<velto::CommandNote>& notes, const PartName& partName, bool nameParts)
{
    // Remarks of one kind with one wording, and those of a kind that lists
    // what differs, each gathered where it first came.
    struct Gathered {
        int kind = -1;
        QString text;
        QStringList subjects;
        int count = 0;
        QStringList parts;
    };
    // The vector keeps the order of first arrival, which the sorted map would lose. The map holds
    // indices and not pointers because push_back may move the entries.
    std::vector<Gathered> gathered;
    std::map<QString, std::size_t> byKey;
    for (const velto::CommandNote& note : notes) {
        const Worded worded = wordRemark(note.text, partName);
        // A note is joined by kind when its row has a `many` wording and a subject was captured.
        // The kind is tested first, since -1 must not index kKinds.
        const bool listed = worded.kind >= 0 && kKinds[static_cast<std::size_t>(worded.kind)].many != nullptr
            && !worded.subject.isEmpty();
        // The leading # or = keeps the two sorts of key apart whatever the text holds. Keys by
        // text also join different rows with one wording: "No model loaded" and "No part loaded"
        // both become "No model is loaded" and are counted together.
        const QString key = listed ? QStringLiteral("#%1").arg(worded.kind) : QStringLiteral("=") + worded.text;
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            // The size is taken before push_back, so it is the index the new entry gets; the two
            // steps must keep this order.
            found = byKey.emplace(key, gathered.size()).first;
            gathered.push_back({ worded.kind, worded.text, {}, 0, {} });
        }
        Gathered& entry = gathered[found->second];
        ++entry.count;
        if (listed && !entry.subjects.contains(worded.subject))
            entry.subjects << worded.subject;
        // A note without a part is counted but adds no name. Names are compared as shown, so parts
        // that `partName` gives the same name count as one.
        if (!note.partId.isEmpty()) {
            const QString name = partName ? partName(note.partId) : note.partId;
            if (!entry.parts.contains(name))
                entry.parts << name;
        }
    }

    QStringList lines;
    for (const Gathered& entry : gathered) {
        QString sentence = entry.text;
        // Subjects are gathered for listed kinds alone, so `many` is not null here. Walls F3 and
        // F7 give %1 = 2 and %2 = "F3, F7"; a single subject keeps the first note's own wording.
        if (entry.subjects.size() > 1)
            sentence = fillText(
                QCoreApplication::translate("ResultNotes", kKinds[static_cast<std::size_t>(entry.kind)].many),
                { QString::number(entry.subjects.size()), shortList(entry.subjects, 8) });
        // Several subjects are no repetition in themselves. Walls F3 and F7 noted once each make 2
        // notes on 2 subjects, so no count is added; with F3 noted again it is 3 on 2, and "(3
        // times)" follows.
        const bool repeated = entry.count > std::max<int>(1, static_cast<int>(entry.subjects.size()));
        const QString count = QString::number(entry.count);
        if (!nameParts || entry.parts.isEmpty()) {
            lines << (repeated ? fillText(tr("%1 (%2 times)"), { sentence, count }) : sentence);
        } else if (entry.parts.size() == 1) {
            lines << (repeated ? fillText(tr("%1: %2 (%3 times)"), { entry.parts.front(), sentence, count })
                               : fillText(tr("%1: %2"), { entry.parts.front(), sentence }));
        } else {
            // Two or more parts: the count is given even when each part had the remark once, with
            // three part names at most before "and N more".
            lines << fillText(tr("%1 (%2 times, on %3 parts: %4)"),
                { sentence, count, QString::number(entry.parts.size()), shortList(entry.parts, 3) });
        }
    }
    return lines;
}
