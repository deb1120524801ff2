/*
 * Supplies the console's command summary as one block of text, translated as a single message.
 * Nothing here reads the command tables: the lines for cs and datum, for instance, are typed by
 * hand and stand apart from the verb tables that runCsCommand and runDatumCommand search. Adding,
 * renaming or removing a verb there leaves this text as it was, so both places have to be edited
 * together. The text plays no part in parsing: a wrong line misleads the user but changes no
 * command.
 */
#include "console/CommandInterpreter.h"

namespace {

// A fixed summary, not every accepted form; translated as one text so that a
// translation can re-align its columns.
constexpr const char kHelpText[] = R"(Commands:
  list                          parts and sub-shape counts
  holes [part]                  hole table: type, size, thread, patterns
  holes dimension [progressive|point-distance] [part]
                                auto-dimension holes: "n x" size callouts
                                and X/Y positions to each hole center
  holes centerline [off]        dashed centerlines for recognized holes
  holes datum [<holeId> local|common|auto]  per-hole datum regime
                                (default common; switch lightening holes to local)
  blends dimension [part]       auto-dimension chamfers/fillets per group
                                ("4-C2" leg callouts, "R3" fillet radii)
  profile dimension [part] [F-id...]  auto-dimension the machined outer
                                profile; roughness walls get assembly-CS
                                ordinate (cumulative) dimensions
  query <id>                    properties of F<n>/E<n>/V<n>
  measure edge <E>              length of a straight edge
  measure distance <V> <V> [x|y|z] [view] [cs:<id>]  distance between
                                two vertices; snaps to an orthographic view
  measure radius <E>            radius of a circular edge
  measure diameter <E>          diameter of a circular edge
  measure angle <E> <E>         angle between two straight edges
  measure minimum <id> <id>     true 3D minimum distance
  measure face-angle <F> <F>    angle between planar faces
  measure edge-face <E> <F>     angle between edge and plane
  measure three-point <V> <V> <V> angle at the middle vertex
  measure arc <E>               curved edge length
  measure wire <E>...           total selected edge length
  measure coordinate <V> <x|y|z> [ox oy oz] [cs:<id>] ordinate coordinate
  measure area <F>              face area
  measure volume <part>         solid volume
  measure center <E> <E>        circle center distance
  measure axis <E|F> <E|F>      parallel axis distance
  measure plane-distance <F> <F> parallel plane distance
  measure smart <id> <id>       infer a suitable measurement
  show <id> | show off          highlight a sub-shape in 3D
  view front|back|top|bottom|left|right|axo  set a standard view
  view face <F>                 look head-on at a face; view fit  fits the model
  view focus on|off             show only the current view's dimensions
  dimensions list               list dimensions
  dimension show|hide|delete <id>
  dimension set <id> precision <0-8>|style <name>
  dimension set <id> unit mm|cm|m|in|in-frac
  dimension set <id> angle-unit deg|rad
  dimension set <id> dual off|<unit> [precision]
  dimension set <id> tolerance none|sym|dev|limits|basic|ref ...
  dimension set <id> leading-zero|trailing-zero|unit-suffix on|off
  dimension set <id> prefix|suffix|above|below <text>
  dimension set <id> qty <n>|symbol <s|off>|tolclass <c|off>|parens on|off
  dimension style-global ISO-mm|ASME-inch-decimal|Inspection
  dimension convert <id> radius|diameter
  dimension reset <id> placement
  dimension flip <id> arrows
  dimension move <id> <x> <y> <z>
  dimension reattach <id> <1|2> <E|V id>
  dimension group baseline|chain|ordinate|progressive <x|y|z> <datum V> <V>...
  dimension group append <group-id> <V>...
  dimension group remove <group-id> <dimension-id>...
  dimension group set-origin <group-id> <V>
  dimension group reorder <group-id>
  dimension auto-arrange [all|group-id] [spacing-px]
  dimension validate            coverage + issues (JSON)
  dimension overall [part]      create overall x/y/z boundary dimensions
  dimension feature <id> size|length|position [x|y|z] [cs:<id>] [owner:<part>] [datum:<id>]
                                (cs: measures axes in that frame, tags the record)
  dimension pin|unpin <id>
  dimension export json|csv|dxf <path>
  drawing report [json]         2D sheet/projection/dimension report
  drawing export pdf|dxf <path> export the 2D drawing sheet
  undo | redo                   dimension edits
  cs list                       coordinate systems (active marked *)
  cs show <csId>                origin and X/Y/Z axes of a system
  cs active <csId>              make a system the active one
  cs create part <part> auto    (re)build a part's auto system
  cs lock|unlock|delete <csId>  protect or remove a coordinate system
  datum list                    datums and their coordinate systems
  datum create <id> <V|E|F|cs:id> [cs:<id>] [name:<text>]
  datum lock|unlock|delete <id> protect or remove a datum
  describe [json|features] [part]  model description (prose, JSON or feature graph)
Ids: <part>/F3, <part>/E7, <part>/V12 — the part prefix is
optional when a single part is loaded.)";

} // namespace

// Looks the text up anew on each call and stores nothing, so the reply follows the translation
// installed at that moment. It leaves lineFailed alone, so asking for help does not by itself mark
// the line as failed. The columns are made of runs of spaces and line breaks; whatever shows the
// reply needs a fixed-width font and must keep the whitespace, or the descriptions no longer line
// up.
QString CommandInterpreter::helpText()
{
    return tr(kHelpText);
}
