#include "dashboard/pages/Style.h"

namespace {

// Light first; dark follows the browser's prefers-color-scheme. Chart parts
// are coloured by class, so the SVG carries no colours of its own.
constexpr const char* sheet = R"css(
/* Links, text and the timeline's colours stand out 4.5:1 or more from the
   page and from a card, in both schemes. */
:root {
  color-scheme: light dark;
  --bg: #f6f6f8; --card: #ffffff; --fg: #1d1d1f; --muted: #6e6e73; --line: #d8d8dc;
  --accent: #1d5fd1; --bar: #2563eb; --focus: #b45309;
  --c0: #2563eb; --c1: #047857; --c2: #b45309; --c3: #b91c1c;
  --c4: #7c3aed; --c5: #0f766e; --c6: #be185d; --c7: #4d7c0f;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #161618; --card: #222226; --fg: #f2f2f7; --muted: #a1a1aa; --line: #3a3a40;
    --accent: #7fb0ff; --bar: #60a5fa; --focus: #fbbf24;
    --c0: #60a5fa; --c1: #34d399; --c2: #fbbf24; --c3: #f87171;
    --c4: #a78bfa; --c5: #2dd4bf; --c6: #f472b6; --c7: #a3e635;
  }
}
* { box-sizing: border-box; }
body {
  margin: 0; background: var(--bg); color: var(--fg);
  font: 15px/1.45 system-ui, "Noto Sans", "DejaVu Sans", "WenQuanYi Micro Hei", sans-serif;
}
header, main, footer { max-width: 980px; margin: 0 auto; padding: 12px 20px; }
a { color: var(--accent); }
a:focus-visible, button:focus-visible, input:focus-visible, summary:focus-visible {
  outline: 3px solid var(--focus); outline-offset: 2px;
}
.brand { margin: 0 0 8px; font-weight: 700; font-size: 18px; }
.brand a { color: var(--fg); text-decoration: none; }
.tabs { display: flex; gap: 6px; margin-bottom: 10px; }
.tab {
  padding: 5px 14px; border: 1px solid var(--line); border-radius: 999px;
  text-decoration: none; background: var(--card);
}
.tab[aria-current="page"] { background: var(--accent); color: var(--bg); border-color: var(--accent); }
.steps { display: flex; flex-wrap: wrap; align-items: center; gap: 10px; }
.steps h1 { font-size: 20px; margin: 0 6px; min-width: 0; }
/* A name may be hundreds of characters without a space: it breaks anywhere
   rather than widening the page. */
h1, h2, .crumbs, .app-id, th[scope="row"], td.name { overflow-wrap: anywhere; }
/* Figures and column headings stay whole; the name takes what is left. */
td, th[scope="col"] { white-space: nowrap; }
td.name { white-space: normal; }
.step { text-decoration: none; }
.pick { margin-left: auto; display: flex; gap: 6px; align-items: center; }
.pick input, .pick button {
  font: inherit; padding: 3px 8px; border: 1px solid var(--line); border-radius: 6px;
  background: var(--card); color: var(--fg);
}
section {
  background: var(--card); border: 1px solid var(--line); border-radius: 10px;
  padding: 12px 16px; margin: 14px 0;
}
h2 { font-size: 16px; margin: 0 0 8px; }
.total { font-size: 17px; margin: 4px 0; }
.total strong { font-size: 24px; margin: 0 6px; }
.count, .detail, .app-id { color: var(--muted); }
.notice { padding: 12px 16px; border-radius: 8px; background: var(--card); border: 1px solid var(--line); }
.notice.error { border-color: #ef4444; }
.chart { width: 100%; height: auto; display: block; }
/* On a narrow screen a chart keeps a readable size and scrolls sideways
   inside its box; the page itself never gets wider than the screen. */
.chart-wrap, .scroll { overflow-x: auto; max-width: 100%; }
.scroll { max-height: 28rem; overflow-y: auto; }
@media (max-width: 760px) {
  header, main, footer { padding: 10px 10px; }
  section { padding: 10px 10px; }
  .chart-wrap > .chart { min-width: 660px; }
  .pick { margin-left: 0; }
  th, td { padding: 4px 5px; }
}
.chart text { fill: var(--fg); font-size: 12px; }
.chart .tick { fill: var(--muted); font-size: 11px; }
.chart .bar { fill: var(--bar); }
.chart .axis, .chart .grid { stroke: var(--line); stroke-width: 1; }
.block.c0 { fill: var(--c0); } .block.c1 { fill: var(--c1); } .block.c2 { fill: var(--c2); }
.block.c3 { fill: var(--c3); } .block.c4 { fill: var(--c4); } .block.c5 { fill: var(--c5); }
.block.c6 { fill: var(--c6); } .block.c7 { fill: var(--c7); }
table { border-collapse: collapse; width: 100%; margin-top: 8px; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: 4px 8px; border-bottom: 1px solid var(--line); }
td, thead th:not(:first-child) { text-align: right; }
.sessions td, .sessions thead th { text-align: left; }
details.numbers { margin-top: 6px; }
summary { cursor: pointer; color: var(--muted); }
footer { color: var(--muted); }
)css";

} // namespace

const std::string& Style::css()
{
    static const std::string text(sheet);
    return text;
}

const std::string& Style::icon()
{
    static const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
        "<circle cx=\"16\" cy=\"16\" r=\"14\" fill=\"#1d4ed8\"/>"
        "<path d=\"M16 7v9l6 4\" stroke=\"#fff\" stroke-width=\"3\" fill=\"none\" "
        "stroke-linecap=\"round\"/></svg>";
    return svg;
}
