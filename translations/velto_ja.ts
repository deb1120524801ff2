<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>AssemblyTreePanel</name>
    <message>
        <source>Assembly</source>
        <translation>アセンブリ</translation>
    </message>
    <message>
        <source>Display states</source>
        <translation>表示状態</translation>
    </message>
</context>
<context>
    <name>AssistantWidget</name>
    <message>
        <source>Ask the assistant about the open model — e.g. &quot;dimension this part&quot; or &quot;measure the keyway&quot;.</source>
        <translation>開いているモデルについてアシスタントに質問します — 例: 「この部品に寸法を付けて」「キー溝を測って」。</translation>
    </message>
    <message>
        <source>Ask about the open model…</source>
        <translation>開いているモデルについて質問…</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>送信</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新規</translation>
    </message>
    <message>
        <source>Start a new conversation</source>
        <translation>新しい会話を始める</translation>
    </message>
    <message>
        <source>in %L1 / out %L2 tokens</source>
        <translation>入力 %L1 / 出力 %L2 トークン</translation>
    </message>
    <message>
        <source>No API key configured — open Settings &amp;gt; AI Assistant… first.</source>
        <translation>API キーが設定されていません — 先に 設定 &amp;gt; AI アシスタント… を開いてください。</translation>
    </message>
    <message>
        <source>You:</source>
        <translation>あなた:</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>停止しました</translation>
    </message>
    <message>
        <source>in %L1 / out %L2 tokens · $%3</source>
        <translation>入力 %L1 / 出力 %L2 トークン · $%3</translation>
    </message>
</context>
<context>
    <name>BentSheetCatalogDialog</name>
    <message>
        <source>Bent Sheet — Sheet Thickness</source>
        <translation>板金 — 板厚</translation>
    </message>
    <message>
        <source>Standard sheet thicknesses to recognize bent parts (mm). A part is classified as bent sheet only when its measured thickness matches.</source>
        <translation>板金部品として認識する標準板厚 (mm)。測定した板厚が一致する場合のみ板金部品に分類します。</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>選択を削除</translation>
    </message>
    <message>
        <source>Match tolerance:</source>
        <translation>一致許容差:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>BoxSectionCatalogDialog</name>
    <message>
        <source>Shape Steel — Box Sections</source>
        <translation>形鋼 — 角形鋼管</translation>
    </message>
    <message>
        <source>Hollow structural box sections to recognize. Enter the outer width, height and wall thickness in millimetres (e.g. 50 50 2.3).</source>
        <translation>認識する角形鋼管。外形の幅、高さ、肉厚をミリメートルで入力します (例: 50 50 2.3)。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Width (mm)</source>
        <translation>幅 (mm)</translation>
    </message>
    <message>
        <source>Height (mm)</source>
        <translation>高さ (mm)</translation>
    </message>
    <message>
        <source>Thickness (mm)</source>
        <translation>肉厚 (mm)</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>選択を削除</translation>
    </message>
    <message>
        <source>Match tolerance:</source>
        <translation>一致許容差:</translation>
    </message>
    <message>
        <source>50 50 2.3  (optional name)</source>
        <translation>50 50 2.3  (名称は任意)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>DimensionProfileDialog</name>
    <message>
        <source>Dimension Profile</source>
        <translation>寸法プロファイル</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>プロファイル:</translation>
    </message>
    <message>
        <source>Leading zero</source>
        <translation>先頭のゼロ</translation>
    </message>
    <message>
        <source>Trailing zeros</source>
        <translation>末尾のゼロ</translation>
    </message>
    <message>
        <source>Show unit suffix</source>
        <translation>単位を表示</translation>
    </message>
    <message>
        <source>Dual dimensions</source>
        <translation>二重寸法</translation>
    </message>
    <message>
        <source>Length unit:</source>
        <translation>長さの単位:</translation>
    </message>
    <message>
        <source>Angle unit:</source>
        <translation>角度の単位:</translation>
    </message>
    <message>
        <source>Precision:</source>
        <translation>小数桁数:</translation>
    </message>
    <message>
        <source>Dual unit:</source>
        <translation>二重寸法の単位:</translation>
    </message>
    <message>
        <source>Dual precision:</source>
        <translation>二重寸法の小数桁数:</translation>
    </message>
    <message>
        <source>Units &amp;&amp; Format</source>
        <translation>単位と書式</translation>
    </message>
    <message>
        <source>First line offset:</source>
        <translation>最初の寸法線の間隔:</translation>
    </message>
    <message>
        <source>Baseline spacing:</source>
        <translation>並列寸法の間隔:</translation>
    </message>
    <message>
        <source>Extension size (3D, px):</source>
        <translation>補助線の長さ (3D, px):</translation>
    </message>
    <message>
        <source>Progressive overshoot:</source>
        <translation>累進寸法のはみ出し:</translation>
    </message>
    <message>
        <source>Leader before text:</source>
        <translation>文字前の引出線:</translation>
    </message>
    <message>
        <source>Leader after text:</source>
        <translation>文字後の引出線:</translation>
    </message>
    <message>
        <source>Geometry</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>%1 mm</source>
        <translation>%1 mm</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>カスタム</translation>
    </message>
    <message>
        <source>Font family:</source>
        <translation>フォント:</translation>
    </message>
    <message>
        <source>JIS height:</source>
        <translation>JIS 文字高さ:</translation>
    </message>
    <message>
        <source>Text height (mm):</source>
        <translation>文字高さ (mm):</translation>
    </message>
    <message>
        <source>Tolerance text height (mm):</source>
        <translation>公差の文字高さ (mm):</translation>
    </message>
    <message>
        <source>Arrow size (mm):</source>
        <translation>矢印の大きさ (mm):</translation>
    </message>
    <message>
        <source>Text line weight (mm):</source>
        <translation>文字の線幅 (mm):</translation>
    </message>
    <message>
        <source>Dimension line weight (mm):</source>
        <translation>寸法線の線幅 (mm):</translation>
    </message>
    <message>
        <source>Solid line weight (mm):</source>
        <translation>外形線の線幅 (mm):</translation>
    </message>
    <message>
        <source>Hidden line weight (mm):</source>
        <translation>かくれ線の線幅 (mm):</translation>
    </message>
    <message>
        <source>Printed sizes on paper (JIS Z 8317 lettering height). Shared by the 2D drawing, DXF export and the 3D view so every scale matches.</source>
        <translation>用紙に印刷される大きさ (JIS Z 8317 の文字高さ)。2D 図面、DXF 出力、3D ビューで共通なので、どの尺度でも一致します。</translation>
    </message>
    <message>
        <source>DXF extension offset:</source>
        <translation>DXF 補助線の起点間隔:</translation>
    </message>
    <message>
        <source>DXF extension extension:</source>
        <translation>DXF 補助線の延長:</translation>
    </message>
    <message>
        <source>DXF dimension gap:</source>
        <translation>DXF 寸法線の隙間:</translation>
    </message>
    <message>
        <source>Text &amp;&amp; Size</source>
        <translation>文字と大きさ</translation>
    </message>
    <message>
        <source>Normal X/Y dimensions</source>
        <translation>通常の X/Y 寸法</translation>
    </message>
    <message>
        <source>Progressive / ordinate dimensions</source>
        <translation>累進寸法 / 座標寸法</translation>
    </message>
    <message>
        <source>Hole position style:</source>
        <translation>穴位置の寸法方式:</translation>
    </message>
    <message>
        <source>Hole size callouts use the diameter leader with a horizontal landing under the text. The count format is &quot;2-%1&quot;.</source>
        <translation>穴の寸法は直径の引出線で、文字の下に水平の棚線を付けて記入します。個数の書式は「2-%1」です。</translation>
    </message>
    <message>
        <source>Holes</source>
        <translation>穴</translation>
    </message>
    <message>
        <source>Ra</source>
        <translation>Ra</translation>
    </message>
    <message>
        <source>Company triangles</source>
        <translation>社内三角記号</translation>
    </message>
    <message>
        <source>Color faces with surface roughness</source>
        <translation>表面粗さのある面を着色</translation>
    </message>
    <message>
        <source>Turn this off to keep roughness annotations without tinting the measured faces.</source>
        <translation>オフにすると、面を着色せずに粗さ注記だけを残します。</translation>
    </message>
    <message>
        <source>Default notation:</source>
        <translation>既定の表記:</translation>
    </message>
    <message>
        <source>Ra precision:</source>
        <translation>Ra の小数桁数:</translation>
    </message>
    <message>
        <source>Face coloring:</source>
        <translation>面の着色:</translation>
    </message>
    <message>
        <source>Text height:</source>
        <translation>文字高さ:</translation>
    </message>
    <message>
        <source>Arrow size:</source>
        <translation>矢印の大きさ:</translation>
    </message>
    <message>
        <source>Leader landing:</source>
        <translation>引出線の棚:</translation>
    </message>
    <message>
        <source>Surface Roughness</source>
        <translation>表面粗さ</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Apply to existing dimensions that do not have custom overrides</source>
        <translation>個別設定のない既存の寸法にも適用</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>既定値に戻す</translation>
    </message>
    <message>
        <source>Millimeter (mm)</source>
        <translation>ミリメートル (mm)</translation>
    </message>
    <message>
        <source>Centimeter (cm)</source>
        <translation>センチメートル (cm)</translation>
    </message>
    <message>
        <source>Meter (m)</source>
        <translation>メートル (m)</translation>
    </message>
    <message>
        <source>Inch decimal</source>
        <translation>インチ (10 進)</translation>
    </message>
    <message>
        <source>Inch fractional</source>
        <translation>インチ (分数)</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>度</translation>
    </message>
    <message>
        <source>Radian</source>
        <translation>ラジアン</translation>
    </message>
</context>
<context>
    <name>DimensionTextDialog</name>
    <message>
        <source>Edit Dimension</source>
        <translation>寸法の編集</translation>
    </message>
    <message>
        <source>Reference dimension: wrap the callout in parentheses (not used for manufacturing)</source>
        <translation>参考寸法: 寸法表記を括弧で囲みます (加工には使いません)</translation>
    </message>
    <message>
        <source>note before</source>
        <translation>前の注記</translation>
    </message>
    <message>
        <source>Free text before the callout</source>
        <translation>寸法表記の前に付ける文字</translation>
    </message>
    <message>
        <source>Quantity: 2 or more renders as &quot;2-&quot;</source>
        <translation>個数: 2 以上は &quot;2-&quot; と表記します</translation>
    </message>
    <message>
        <source>Symbol before the value: Ø for a cylinder/hole, M for a thread, R for a radius</source>
        <translation>値の前の記号: 円筒・穴は Ø、ねじは M、半径は R</translation>
    </message>
    <message>
        <source>Displayed value. Clear the field to revert to the measured value.</source>
        <translation>表示する値。空にすると測定値に戻ります。</translation>
    </message>
    <message>
        <source>ISO tolerance class (H7, h6, js6...)</source>
        <translation>ISO 公差クラス (H7、h6、js6...)</translation>
    </message>
    <message>
        <source>Compute the numeric deviations of the tolerance class for this size (ISO 286)</source>
        <translation>この寸法での公差クラスの寸法許容差を計算します (ISO 286)</translation>
    </message>
    <message>
        <source>Tolerance: &quot;+0.1/0&quot; renders stacked deviations, &quot;0.1&quot; renders %1</source>
        <translation>公差: &quot;+0.1/0&quot; は上下の許容差、&quot;0.1&quot; は %1 と表記します</translation>
    </message>
    <message>
        <source>note after</source>
        <translation>後の注記</translation>
    </message>
    <message>
        <source>Free text after the callout</source>
        <translation>寸法表記の後に付ける文字</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Qty</source>
        <translation>個数</translation>
    </message>
    <message>
        <source>Sym</source>
        <translation>記号</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>はめあい</translation>
    </message>
    <message>
        <source>Tolerance</source>
        <translation>公差</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>text below the dimension line</source>
        <translation>寸法線の下の文字</translation>
    </message>
    <message>
        <source>Below line:</source>
        <translation>寸法線の下:</translation>
    </message>
    <message>
        <source>ISO 286 tolerance classes apply only to lengths, diameters and radii, not to &quot;%1&quot;</source>
        <translation>ISO 286 の公差クラスは長さ・直径・半径にだけ使えます (&quot;%1&quot; には使えません)</translation>
    </message>
    <message>
        <source>Unknown tolerance class &quot;%1&quot; or size %2 out of range (supported: D-H/JS holes, d-p shafts, IT5-11, up to 500 mm)</source>
        <translation>公差クラス &quot;%1&quot; が不明か、寸法 %2 が範囲外です (対応: 穴 D-H/JS、軸 d-p、IT5-11、500 mm まで)</translation>
    </message>
</context>
<context>
    <name>HoleDimensioningSettingsDialog</name>
    <message>
        <source>Hole Dimensioning Settings</source>
        <translation>穴寸法の設定</translation>
    </message>
    <message>
        <source>Position Style</source>
        <translation>位置寸法の方式</translation>
    </message>
    <message>
        <source>Point distance (default)</source>
        <translation>点間距離 (既定)</translation>
    </message>
    <message>
        <source>Each hole gets individual X/Y position dimensions from datum edges</source>
        <translation>各穴に基準エッジからの X/Y 位置寸法を個別に記入します</translation>
    </message>
    <message>
        <source>All holes measured cumulatively from a single origin along a shared baseline</source>
        <translation>すべての穴を共通の基準線に沿って 1 つの原点から累進で測ります</translation>
    </message>
    <message>
        <source>Callout Text</source>
        <translation>寸法の文字</translation>
    </message>
    <message>
        <source>Text inserted before the blind-hole depth value</source>
        <translation>止まり穴の深さの値の前に入る文字</translation>
    </message>
    <message>
        <source>Use STEP face color</source>
        <translation>STEP の面の色を使う</translation>
    </message>
    <message>
        <source>Blind-hole depth</source>
        <translation>止まり穴の深さ</translation>
    </message>
    <message>
        <source>Counterbore name</source>
        <translation>ザグリの名称</translation>
    </message>
    <message>
        <source>Counterbore depth</source>
        <translation>ザグリの深さ</translation>
    </message>
    <message>
        <source>Counterbore color</source>
        <translation>ザグリの色</translation>
    </message>
    <message>
        <source>Hole Classes From STEP Face Color</source>
        <translation>STEP の面の色による穴の種類</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>色</translation>
    </message>
    <message>
        <source>Diameter prefix</source>
        <translation>直径の前の文字</translation>
    </message>
    <message>
        <source>Diameter suffix</source>
        <translation>直径の後の文字</translation>
    </message>
    <message>
        <source>Position tolerance</source>
        <translation>位置度公差</translation>
    </message>
    <message>
        <source>Reset Defaults</source>
        <translation>既定値に戻す</translation>
    </message>
    <message>
        <source>e.g. M</source>
        <translation>例: M</translation>
    </message>
    <message>
        <source>e.g. H7</source>
        <translation>例: H7</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Choose hole color</source>
        <translation>穴の色を選択</translation>
    </message>
    <message>
        <source>Settings not saved</source>
        <translation>設定を保存できません</translation>
    </message>
    <message>
        <source>The hole dimensioning settings could not be written to the settings store.</source>
        <translation>穴寸法の設定を設定ストアに書き込めませんでした。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Precision hole</source>
        <translation>精密穴</translation>
    </message>
    <message>
        <source>Normal hole</source>
        <translation>通常穴</translation>
    </message>
    <message>
        <source>Threaded hole</source>
        <translation>ねじ穴</translation>
    </message>
</context>
<context>
    <name>LeaderNoteDialog</name>
    <message>
        <source>Note</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>Note text:</source>
        <translation>注記の文字:</translation>
    </message>
    <message>
        <source>e.g. Deburr all edges</source>
        <translation>例: 全周バリ取り</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>LeftSidebarWidget</name>
    <message>
        <source>Assembly</source>
        <translation>アセンブリ</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>注記一覧</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>アシスタント</translation>
    </message>
</context>
<context>
    <name>LlmSettingsDialog</name>
    <message>
        <source>AI Assistant Settings</source>
        <translation>AI アシスタント設定</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Fetch list</source>
        <translation>一覧を取得</translation>
    </message>
    <message>
        <source>Safety cap on tool calls per request, so a misbehaving model cannot loop forever</source>
        <translation>1 回の依頼で呼べるツールの上限 (モデルが暴走して無限に繰り返さないための安全策)</translation>
    </message>
    <message>
        <source>API key:</source>
        <translation>API キー:</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>モデル:</translation>
    </message>
    <message>
        <source>Base URL:</source>
        <translation>ベース URL:</translation>
    </message>
    <message>
        <source>Max tool iterations:</source>
        <translation>ツール呼び出しの上限:</translation>
    </message>
    <message>
        <source>Secure key storage is unavailable on this platform — the key will not be persisted.</source>
        <translation>この環境では安全なキー保管が使えません — キーは保存されません。</translation>
    </message>
    <message>
        <source>The stored key will be removed on OK.</source>
        <translation>OK を押すと保存済みのキーを削除します。</translation>
    </message>
    <message>
        <source>The new key will be stored in the desktop keyring (Secret Service, this user account only).</source>
        <translation>新しいキーはデスクトップのキーリング (Secret Service、このユーザーアカウントのみ) に保存されます。</translation>
    </message>
    <message>
        <source>A key is stored in the desktop keyring. Leave empty to keep it.</source>
        <translation>キーはデスクトップのキーリングに保存されています。そのまま使うには空欄のままにしてください。</translation>
    </message>
    <message>
        <source>No key stored — using the OPENROUTER_API_KEY environment variable.</source>
        <translation>キーは保存されていません — 環境変数 OPENROUTER_API_KEY を使います。</translation>
    </message>
    <message>
        <source>No key configured. Create one at %1.</source>
        <translation>キーが設定されていません。%1 で作成してください。</translation>
    </message>
    <message>
        <source>Fetching model list…</source>
        <translation>モデル一覧を取得中…</translation>
    </message>
    <message>
        <source>%1 models loaded</source>
        <translation>%1 個のモデルを読み込みました</translation>
    </message>
    <message>
        <source>Could not fetch models (HTTP %1): %2</source>
        <translation>モデル一覧を取得できませんでした (HTTP %1): %2</translation>
    </message>
    <message>
        <source>Could not fetch models: %1</source>
        <translation>モデル一覧を取得できませんでした: %1</translation>
    </message>
    <message>
        <source>The key could not be stored, so nothing was saved. %1</source>
        <translation>キーを保存できなかったため、何も保存していません。%1</translation>
    </message>
    <message>
        <source>The desktop keyring refused it.</source>
        <translation>デスクトップのキーリングに拒否されました。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Hole centerlines hidden</source>
        <translation>穴の中心線を非表示にしました</translation>
    </message>
    <message>
        <source>Hole centerlines shown: %1 holes</source>
        <translation>穴の中心線を表示しました: 穴 %1 個</translation>
    </message>
    <message>
        <source>No recognized holes: no centerlines to show</source>
        <translation>認識された穴がないため、表示する中心線はありません</translation>
    </message>
    <message>
        <source>not on sheet</source>
        <translation>図面に未記入</translation>
    </message>
    <message>
        <source>unreadable on sheet</source>
        <translation>図面上で読めない</translation>
    </message>
    <message>
        <source>Not on the sheet: %1</source>
        <translation>図面に載っていません: %1</translation>
    </message>
    <message>
        <source>Unreadable on the sheet: %1</source>
        <translation>図面上で読めません: %1</translation>
    </message>
    <message>
        <source>Switch between the 3D model and the 2D drawing</source>
        <translation>3D モデルと 2D 図面を切り替え</translation>
    </message>
    <message numerus="yes">
        <source>%n decimal(s)</source>
        <translation>
            <numerusform>小数 %n 桁</numerusform>
        </translation>
    </message>
    <message>
        <source>0 (integer)</source>
        <translation>0 (整数)</translation>
    </message>
    <message>
        <source>Add Progressive Tick</source>
        <translation>累進寸法の目盛りを追加</translation>
    </message>
    <message>
        <source>Add Progressive Tick...</source>
        <translation>累進寸法の目盛りを追加...</translation>
    </message>
    <message>
        <source>AI Assistant...</source>
        <translation>AI アシスタント...</translation>
    </message>
    <message>
        <source>All components hidden</source>
        <translation>すべての部品を非表示にしました</translation>
    </message>
    <message>
        <source>All components shown</source>
        <translation>すべての部品を表示しました</translation>
    </message>
    <message>
        <source>Annotation positions reset</source>
        <translation>注記の位置をリセットしました</translation>
    </message>
    <message>
        <source>Appearance...</source>
        <translation>外観...</translation>
    </message>
    <message>
        <source>Arranging dimensions...</source>
        <translation>寸法を整列中...</translation>
    </message>
    <message>
        <source>Auto Dimension</source>
        <translation>自動寸法</translation>
    </message>
    <message>
        <source>Auto Dimension waits until the model has loaded</source>
        <translation>自動寸法はモデルの読み込みが終わるまで実行できません</translation>
    </message>
    <message>
        <source>Auto Dimension stopped: another model was opened</source>
        <translation>自動寸法を中止しました: 別のモデルが開かれました</translation>
    </message>
    <message>
        <source>Dimensioning chamfers/fillets...</source>
        <translation>面取り/フィレットの寸法を記入中...</translation>
    </message>
    <message>
        <source>Dimensioning holes...</source>
        <translation>穴の寸法を記入中...</translation>
    </message>
    <message>
        <source>Dimensioning profile...</source>
        <translation>外形の寸法を記入中...</translation>
    </message>
    <message>
        <source>Placing parts...</source>
        <translation>部品を配置中...</translation>
    </message>
    <message>
        <source>Assembly placement: click the base part, then each part to place. Enter commits the dimensions, Esc skips/exits.</source>
        <translation>アセンブリ配置: 基準部品をクリックし、続けて配置する部品をクリックします。Enter で寸法を確定、Esc でスキップ/終了します。</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>アシスタント</translation>
    </message>
    <message>
        <source>Axis:</source>
        <translation>軸:</translation>
    </message>
    <message>
        <source>Box-section catalog updated (%1 profiles)</source>
        <translation>角形鋼管カタログを更新しました (%1 件)</translation>
    </message>
    <message>
        <source>Convert to Diameter</source>
        <translation>直径に変換</translation>
    </message>
    <message>
        <source>Convert to Radius</source>
        <translation>半径に変換</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV ファイル (*.csv)</translation>
    </message>
    <message>
        <source>Cleared all dimensions and annotations</source>
        <translation>すべての寸法と注記を消去しました</translation>
    </message>
    <message>
        <source>dangling</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>Coordinate X</source>
        <translation>座標 X</translation>
    </message>
    <message>
        <source>Coordinate Y</source>
        <translation>座標 Y</translation>
    </message>
    <message>
        <source>Coordinate Z</source>
        <translation>座標 Z</translation>
    </message>
    <message>
        <source>Datum and target vertex IDs (e.g. V1 V4 V7):</source>
        <translation>基準と対象の頂点 ID (例: V1 V4 V7):</translation>
    </message>
    <message>
        <source>Datum vertex ID:</source>
        <translation>基準頂点 ID:</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Detail Level</source>
        <translation>表示品質</translation>
    </message>
    <message>
        <source>Detail level updated</source>
        <translation>表示品質を更新しました</translation>
    </message>
    <message>
        <source>Dimension Holes</source>
        <translation>穴寸法</translation>
    </message>
    <message>
        <source>Dimension Profile...</source>
        <translation>寸法プロファイル...</translation>
    </message>
    <message>
        <source>Dimension Properties</source>
        <translation>寸法のプロパティ</translation>
    </message>
    <message>
        <source>Edge Length</source>
        <translation>エッジ長さ</translation>
    </message>
    <message>
        <source>Edit Text...</source>
        <translation>テキストを編集...</translation>
    </message>
    <message>
        <source>Edit Value: click a dimension to change its value</source>
        <translation>値の編集: 寸法をクリックして値を変更します</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Export Dimensions</source>
        <translation>寸法のエクスポート</translation>
    </message>
    <message>
        <source>Face area: type e.g. &apos;measure area F3&apos; in the Command box</source>
        <translation>面積: コマンド欄に &apos;measure area F3&apos; のように入力します</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>全体表示</translation>
    </message>
    <message>
        <source>Flip Arrows</source>
        <translation>矢印を反転</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>正面</translation>
    </message>
    <message>
        <source>Geometry ID (E/V):</source>
        <translation>形状 ID (E/V):</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>非表示</translation>
    </message>
    <message>
        <source>hidden, %1</source>
        <translation>非表示、%1</translation>
    </message>
    <message>
        <source>%1 (dangling)</source>
        <translation>%1（未接続）</translation>
    </message>
    <message>
        <source>%1 (invalid)</source>
        <translation>%1（無効）</translation>
    </message>
    <message>
        <source>Not attached to the model: the value shown is the last one measured, not the model&apos;s. Reattach or delete it.</source>
        <translation>モデルに接続されていません: 表示中の値は最後に測定された値で、現在のモデルの値ではありません。再接続するか削除してください。</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>非表示</translation>
    </message>
    <message>
        <source>Hole Centerlines</source>
        <translation>穴の中心線</translation>
    </message>
    <message>
        <source>Hole Table</source>
        <translation>穴一覧</translation>
    </message>
    <message>
        <source>Hole dimensions %1</source>
        <translation>穴寸法 %1</translation>
    </message>
    <message>
        <source>Hole recognition rules updated</source>
        <translation>穴認識ルールを更新しました</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>無効</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON ファイル (*.json)</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Language will change after restart</source>
        <translation>言語は再起動後に切り替わります</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>計測</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>やり直す操作はありません</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>元に戻す操作はありません</translation>
    </message>
    <message>
        <source>Origin Axes</source>
        <translation>原点軸</translation>
    </message>
    <message>
        <source>Precision</source>
        <translation>精度</translation>
    </message>
    <message>
        <source>Precision:</source>
        <translation>小数桁数:</translation>
    </message>
    <message>
        <source>Progressive Dimension</source>
        <translation>累進寸法</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>プロパティ...</translation>
    </message>
    <message>
        <source>Re-tessellating model...</source>
        <translation>モデルを再分割しています...</translation>
    </message>
    <message>
        <source>Reattach Failed</source>
        <translation>参照を付け替えられませんでした</translation>
    </message>
    <message>
        <source>Reattach Reference</source>
        <translation>参照の付け替え</translation>
    </message>
    <message>
        <source>Reattach Reference...</source>
        <translation>参照を付け替え...</translation>
    </message>
    <message>
        <source>Redo Dimension Edit</source>
        <translation>寸法編集をやり直す</translation>
    </message>
    <message>
        <source>Redo Surface Roughness Edit</source>
        <translation>表面粗さ編集をやり直す</translation>
    </message>
    <message>
        <source>Reference number:</source>
        <translation>参照番号:</translation>
    </message>
    <message>
        <source>Remove From Group</source>
        <translation>グループから外す</translation>
    </message>
    <message>
        <source>Reorder Group</source>
        <translation>グループを並べ替え</translation>
    </message>
    <message>
        <source>Reset Placement</source>
        <translation>配置をリセット</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右面</translation>
    </message>
    <message>
        <source>Select one dimension to edit properties</source>
        <translation>プロパティを編集する寸法を 1 つ選択してください</translation>
    </message>
    <message>
        <source>Select one dimension to edit text</source>
        <translation>テキストを編集する寸法を 1 つ選択してください</translation>
    </message>
    <message>
        <source>Select one surface roughness annotation to edit</source>
        <translation>編集する表面粗さ注記を 1 つ選択してください</translation>
    </message>
    <message>
        <source>Set Group Origin...</source>
        <translation>グループの原点を設定...</translation>
    </message>
    <message>
        <source>Set Progressive Origin</source>
        <translation>累進寸法の原点を設定</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Shape recognition refreshed</source>
        <translation>形状認識を更新しました</translation>
    </message>
    <message>
        <source>Sheet-thickness catalog updated (%1 entries)</source>
        <translation>板厚カタログを更新しました (%1 件)</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Show Dimensions</source>
        <translation>寸法を表示</translation>
    </message>
    <message>
        <source>Show Edges</source>
        <translation>エッジを表示</translation>
    </message>
    <message>
        <source>Smart Measure</source>
        <translation>スマート計測</translation>
    </message>
    <message>
        <source>Style name:</source>
        <translation>スタイル名:</translation>
    </message>
    <message>
        <source>Surface Roughness...</source>
        <translation>表面粗さ...</translation>
    </message>
    <message>
        <source>surface_roughness</source>
        <translation>表面粗さ</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>システムの既定</translation>
    </message>
    <message>
        <source>The id &quot;%1&quot; holds blanks and cannot be used in a group command</source>
        <translation>ID &quot;%1&quot; には空白が含まれるため、グループのコマンドに使えません</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上面</translation>
    </message>
    <message>
        <source>Undo Dimension Edit</source>
        <translation>寸法編集を元に戻す</translation>
    </message>
    <message>
        <source>Undo Surface Roughness Edit</source>
        <translation>表面粗さ編集を元に戻す</translation>
    </message>
    <message>
        <source>Unknown dimension style &quot;%1&quot; (styles: %2); nothing was changed</source>
        <translation>寸法スタイル &quot;%1&quot; はありません (スタイル: %2)。何も変更していません</translation>
    </message>
    <message>
        <source>valid</source>
        <translation>有効</translation>
    </message>
    <message>
        <source>Velto Help</source>
        <translation>Velto ヘルプ</translation>
    </message>
    <message>
        <source>Vertex ID:</source>
        <translation>頂点 ID:</translation>
    </message>
    <message>
        <source>Very Fine</source>
        <translation>非常に細かい</translation>
    </message>
    <message>
        <source>View</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>on</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>DIMENSION</source>
        <translation>寸法</translation>
    </message>
    <message>
        <source>EDIT</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>VIEW</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>MEASURE</source>
        <translation>計測</translation>
    </message>
    <message>
        <source>RECOGNIZE</source>
        <translation>認識</translation>
    </message>
    <message>
        <source>2D DRAWING</source>
        <translation>2D図面</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>作成</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>直線</translation>
    </message>
    <message>
        <source>Circular</source>
        <translation>円形</translation>
    </message>
    <message>
        <source>Angular</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Assembly</source>
        <translation>アセンブリ</translation>
    </message>
    <message>
        <source>Annotate</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>出力</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>変更</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>モデル</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>品質</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>照会</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>特性</translation>
    </message>
    <message>
        <source>Shape Steel</source>
        <translation>形鋼</translation>
    </message>
    <message>
        <source>Holes</source>
        <translation>穴</translation>
    </message>
    <message>
        <source>Bent Sheet</source>
        <translation>板金</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>作図</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Line Style</source>
        <translation>線種</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>図枠</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>ビュー</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>エクスポート</translation>
    </message>
    <message>
        <source>Title Block</source>
        <translation>表題欄</translation>
    </message>
    <message>
        <source>Auto
Dimension</source>
        <translation>自動寸法</translation>
    </message>
    <message>
        <source>Smart
Measure</source>
        <translation>スマート計測</translation>
    </message>
    <message>
        <source>Dim
Holes</source>
        <translation>穴寸法</translation>
    </message>
    <message>
        <source>Chamfer
Fillet</source>
        <translation>面取り・フィレット</translation>
    </message>
    <message>
        <source>Profile
Dims</source>
        <translation>外形寸法</translation>
    </message>
    <message>
        <source>Progressive</source>
        <translation>累進寸法</translation>
    </message>
    <message>
        <source>Auto
Arrange</source>
        <translation>自動配置</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>距離</translation>
    </message>
    <message>
        <source>Center
Dist</source>
        <translation>中心距離</translation>
    </message>
    <message>
        <source>Radius</source>
        <translation>半径</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>直径</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Placement</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>Surface
Roughness</source>
        <translation>表面粗さ</translation>
    </message>
    <message>
        <source>Export
JSON</source>
        <translation>JSON
出力</translation>
    </message>
    <message>
        <source>Export
CSV</source>
        <translation>CSV
出力</translation>
    </message>
    <message>
        <source>Edit
Position</source>
        <translation>位置編集</translation>
    </message>
    <message>
        <source>Edit
Value</source>
        <translation>値編集</translation>
    </message>
    <message>
        <source>Reset
Positions</source>
        <translation>位置リセット</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Show
Dims</source>
        <translation>寸法表示</translation>
    </message>
    <message>
        <source>Hole
Dims</source>
        <translation>穴寸法</translation>
    </message>
    <message>
        <source>Centerlines</source>
        <translation>中心線</translation>
    </message>
    <message>
        <source>Check
Errors</source>
        <translation>エラーチェック</translation>
    </message>
    <message>
        <source>Show
Edges</source>
        <translation>エッジ表示</translation>
    </message>
    <message>
        <source>Components</source>
        <translation>部品</translation>
    </message>
    <message>
        <source>Show
All</source>
        <translation>すべて表示</translation>
    </message>
    <message>
        <source>Hide
All</source>
        <translation>すべて非表示</translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation>粗い</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>細かい</translation>
    </message>
    <message>
        <source>Very
Fine</source>
        <translation>非常に細かい</translation>
    </message>
    <message>
        <source>Edge
Length</source>
        <translation>エッジ長さ</translation>
    </message>
    <message>
        <source>Coordinate</source>
        <translation>座標</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>面積</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>体積</translation>
    </message>
    <message>
        <source>Box
Sections</source>
        <translation>角形鋼管</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>認識</translation>
    </message>
    <message>
        <source>Hole
Rules</source>
        <translation>穴ルール</translation>
    </message>
    <message>
        <source>Sheet
Thickness</source>
        <translation>板厚</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>線</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>円</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>トリム</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>線種</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Edit
Text</source>
        <translation>文字編集</translation>
    </message>
    <message>
        <source>Use
Frame</source>
        <translation>図枠使用</translation>
    </message>
    <message>
        <source>Move
View</source>
        <translation>ビュー移動</translation>
    </message>
    <message>
        <source>Reset
Layout</source>
        <translation>配置リセット</translation>
    </message>
    <message>
        <source>Export
PDF</source>
        <translation>PDF
出力</translation>
    </message>
    <message>
        <source>Export
DXF</source>
        <translation>DXF
出力</translation>
    </message>
    <message>
        <source>Edit
Values</source>
        <translation>値編集</translation>
    </message>
    <message>
        <source>Overall</source>
        <translation>全体</translation>
    </message>
    <message>
        <source>Open
Folder</source>
        <translation>フォルダーを開く</translation>
    </message>
    <message>
        <source>Reload
Frames</source>
        <translation>図枠再読込</translation>
    </message>
    <message>
        <source>Unlock
Frame</source>
        <translation>図枠ロック解除</translation>
    </message>
    <message>
        <source>Reset
Frame</source>
        <translation>図枠リセット</translation>
    </message>
    <message>
        <source>Block
Size</source>
        <translation>表題欄サイズ</translation>
    </message>
    <message>
        <source>Choose
Template</source>
        <translation>テンプレート選択</translation>
    </message>
    <message>
        <source>Edit
Template</source>
        <translation>テンプレート編集</translation>
    </message>
    <message>
        <source>Add
Field</source>
        <translation>項目追加</translation>
    </message>
    <message>
        <source>Delete
Field</source>
        <translation>項目削除</translation>
    </message>
    <message>
        <source>Save
Template</source>
        <translation>テンプレート保存</translation>
    </message>
    <message>
        <source>Velto - STEP Viewer</source>
        <translation>Velto - STEP ビューア</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>部品</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状態</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>グループ</translation>
    </message>
    <message>
        <source>measure edge E7 | measure distance V1 V2 x | query F3 | show E7 | help</source>
        <translation>コマンド例: measure edge E7 | measure distance V1 V2 x | query F3 | show E7 | help</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Left click: select | Right drag: rotate | Middle drag: pan | Wheel: zoom</source>
        <translation>左クリック: 選択 | 右ドラッグ: 回転 | 中ドラッグ: パン | ホイール: ズーム</translation>
    </message>
    <message>
        <source>No model loaded</source>
        <translation>モデルが読み込まれていません</translation>
    </message>
    <message>
        <source>Open a STEP file or drag one into the window</source>
        <translation>STEP ファイルを開くか、ウィンドウにドラッグしてください</translation>
    </message>
    <message>
        <source>Open STEP file</source>
        <translation>STEP ファイルを開く</translation>
    </message>
    <message>
        <source>Axonometric</source>
        <translation>等角投影</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Open STEP...</source>
        <translation>STEP を開く...</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>名前を付けて保存...</translation>
    </message>
    <message>
        <source>Auto Save</source>
        <translation>自動保存</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Cannot save Velto project</source>
        <translation>Velto プロジェクトを保存できません</translation>
    </message>
    <message>
        <source>The .vlt project could not be saved:
%1

Close anyway?</source>
        <translation>.vlt プロジェクトを保存できませんでした:
%1

このまま閉じますか?</translation>
    </message>
    <message>
        <source>No file loaded</source>
        <translation>ファイルが読み込まれていません</translation>
    </message>
    <message>
        <source>Loading %1...</source>
        <translation>%1 を読み込み中...</translation>
    </message>
    <message>
        <source>Canceling STEP import...</source>
        <translation>STEP の読み込みを中止しています...</translation>
    </message>
    <message>
        <source>STEP import canceled</source>
        <translation>STEP の読み込みを中止しました</translation>
    </message>
    <message>
        <source>Preparing 3D display...</source>
        <translation>3D 表示を準備中...</translation>
    </message>
    <message>
        <source>Failed to load STEP file</source>
        <translation>STEP ファイルを読み込めませんでした</translation>
    </message>
    <message>
        <source>STEP import failed</source>
        <translation>STEP の読み込みに失敗しました</translation>
    </message>
    <message>
        <source>%1

%2</source>
        <translation>%1

%2</translation>
    </message>
    <message>
        <source>The STEP file could not be read for its checksum; the .vlt file is protected: %1</source>
        <translation>チェックサムを求めるための STEP ファイルの読み取りに失敗しました。.vlt ファイルは保護されています: %1</translation>
    </message>
    <message>
        <source>Velto - %1</source>
        <translation>Velto - %1</translation>
    </message>
    <message>
        <source>%1 | %2 part(s) | loaded in %3 ms%4</source>
        <translation>%1 | 部品 %2 個 | 読み込み %3 ms%4</translation>
    </message>
    <message>
        <source>Project annotations were not restored; the .vlt file is protected: %1</source>
        <translation>プロジェクトの注記を復元できませんでした。.vlt ファイルは保護されています: %1</translation>
    </message>
    <message>
        <source> | annotations: %1 exact, %2 recovered, %3 dangling</source>
        <translation> | 注記: 完全一致 %1、復元 %2、未接続 %3</translation>
    </message>
    <message>
        <source>Canceling current import before loading %1...</source>
        <translation>%1 を読み込む前に現在の読み込みを中止しています...</translation>
    </message>
    <message>
        <source>STEP file not found</source>
        <translation>STEP ファイルが見つかりません</translation>
    </message>
    <message>
        <source>The project references a missing STEP file:
%1</source>
        <translation>プロジェクトが参照している STEP ファイルがありません:
%1</translation>
    </message>
    <message>
        <source>Existing .vlt file was not loaded and will not be overwritten: %1</source>
        <translation>既存の .vlt ファイルは読み込まれず、上書きもされません: %1</translation>
    </message>
    <message>
        <source>Cannot open Velto project</source>
        <translation>Velto プロジェクトを開けません</translation>
    </message>
    <message>
        <source>Open STEP or Velto project</source>
        <translation>STEP または Velto プロジェクトを開く</translation>
    </message>
    <message>
        <source>STEP files and Velto projects (*.step *.stp *.vlt);;STEP files (*.step *.stp);;Velto projects (*.vlt);;All files (*.*)</source>
        <translation>STEP ファイルと Velto プロジェクト (*.step *.stp *.vlt);;STEP ファイル (*.step *.stp);;Velto プロジェクト (*.vlt);;すべてのファイル (*.*)</translation>
    </message>
    <message>
        <source>Failed to save .vlt project: %1</source>
        <translation>.vlt プロジェクトを保存できませんでした: %1</translation>
    </message>
    <message>
        <source>The current .vlt file is protected from overwrite</source>
        <translation>現在の .vlt ファイルは上書きから保護されています</translation>
    </message>
    <message>
        <source>No STEP model is loaded</source>
        <translation>STEP モデルが読み込まれていません</translation>
    </message>
    <message>
        <source>Project is write-protected</source>
        <translation>プロジェクトは書き込み禁止です</translation>
    </message>
    <message>
        <source>The current .vlt file cannot be overwritten because it failed to load safely. Use Save As to write a new project file.</source>
        <translation>現在の .vlt ファイルは安全に読み込めなかったため上書きできません。「名前を付けて保存」で新しいプロジェクトファイルを書き出してください。</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 を保存しました</translation>
    </message>
    <message>
        <source>Save Velto project as</source>
        <translation>Velto プロジェクトに名前を付けて保存</translation>
    </message>
    <message>
        <source>Velto projects (*.vlt)</source>
        <translation>Velto プロジェクト (*.vlt)</translation>
    </message>
    <message>
        <source>Saved as %1; automatic save now uses this file</source>
        <translation>%1 として保存しました。以後の自動保存はこのファイルに行います</translation>
    </message>
    <message>
        <source>Running: %1</source>
        <translation>実行中: %1</translation>
    </message>
    <message>
        <source>2D Text</source>
        <translation>2D文字</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>文字:</translation>
    </message>
    <message>
        <source>Enter text...</source>
        <translation>文字を入力...</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高さ:</translation>
    </message>
    <message>
        <source>Line Weight:</source>
        <translation>線の太さ:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>色:</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>文字の色</translation>
    </message>
    <message>
        <source>Drawing paper size — forces the 2D sheet size and frame</source>
        <translation>図面の用紙サイズ — 2D 図面の用紙と図枠を固定します</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Drawing scale — sizes 3D dimension text true-to-scale</source>
        <translation>図面の尺度 — 3D 寸法の文字を実寸どおりの大きさにします</translation>
    </message>
    <message>
        <source>2D %1 3D</source>
        <translation>2D %1 3D</translation>
    </message>
    <message>
        <source>2D drawing generation failed</source>
        <translation>2D 図面を生成できませんでした</translation>
    </message>
    <message>
        <source>Loaded frame template %1</source>
        <translation>図枠テンプレート %1 を読み込みました</translation>
    </message>
    <message>
        <source>Dimension was not found</source>
        <translation>寸法が見つかりません</translation>
    </message>
    <message>
        <source>Dimension is not assigned to a drawing view</source>
        <translation>寸法が図面のビューに割り当てられていません</translation>
    </message>
    <message>
        <source>Drawing view %1 was not found</source>
        <translation>図面ビュー %1 が見つかりません</translation>
    </message>
    <message>
        <source>Annotation view %1 was not found</source>
        <translation>注記ビュー %1 が見つかりません</translation>
    </message>
    <message>
        <source>Could not map drawing position to model view</source>
        <translation>図面上の位置をモデルのビューに対応付けられませんでした</translation>
    </message>
    <message>
        <source>Dimension %1 moved</source>
        <translation>寸法 %1 を移動しました</translation>
    </message>
    <message>
        <source>Dimension placement was not changed</source>
        <translation>寸法の配置は変わっていません</translation>
    </message>
    <message>
        <source>Frame templates on</source>
        <translation>図枠テンプレート オン</translation>
    </message>
    <message>
        <source>Frame templates off</source>
        <translation>図枠テンプレート オフ</translation>
    </message>
    <message>
        <source>DXF files (*.dxf)</source>
        <translation>DXF ファイル (*.dxf)</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF ファイル (*.pdf)</translation>
    </message>
    <message>
        <source>Export 2D Drawing</source>
        <translation>2D 図面を出力</translation>
    </message>
    <message>
        <source>2D drawing export failed</source>
        <translation>2D 図面を出力できませんでした</translation>
    </message>
    <message>
        <source>Exported 2D drawing to %1</source>
        <translation>2D 図面を %1 に出力しました</translation>
    </message>
    <message>
        <source>Exported %1</source>
        <translation>%1 を出力しました</translation>
    </message>
    <message>
        <source>Exported %1, but: %2</source>
        <translation>%1 を出力しました。ただし: %2</translation>
    </message>
    <message>
        <source>Move View: drag a view to reposition it on the sheet</source>
        <translation>ビュー移動: ビューをドラッグして用紙上の位置を変えます</translation>
    </message>
    <message>
        <source>View layout reset to automatic placement</source>
        <translation>ビューの配置を自動配置に戻しました</translation>
    </message>
    <message>
        <source>Thin</source>
        <translation>細線</translation>
    </message>
    <message>
        <source>Thin Dashed</source>
        <translation>細い破線</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>中心線</translation>
    </message>
    <message>
        <source>Thick</source>
        <translation>太線</translation>
    </message>
    <message>
        <source>Thick Center</source>
        <translation>太い中心線</translation>
    </message>
    <message>
        <source>Thick Dashed</source>
        <translation>太い破線</translation>
    </message>
    <message>
        <source>Frame unlocked for this project</source>
        <translation>このプロジェクトの図枠の固定を解除しました</translation>
    </message>
    <message>
        <source>Frame reset to template</source>
        <translation>図枠をテンプレートに戻しました</translation>
    </message>
    <message>
        <source>Title Block Size</source>
        <translation>表題欄の大きさ</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>幅</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高さ</translation>
    </message>
    <message>
        <source>Gap above</source>
        <translation>上の余白</translation>
    </message>
    <message>
        <source>Reset Defaults</source>
        <translation>既定値に戻す</translation>
    </message>
    <message>
        <source>Title block reserve updated</source>
        <translation>表題欄の領域を更新しました</translation>
    </message>
    <message>
        <source>Title block template &quot;%1&quot; applied</source>
        <translation>表題欄テンプレート「%1」を適用しました</translation>
    </message>
    <message>
        <source>Title block values updated</source>
        <translation>表題欄の値を更新しました</translation>
    </message>
    <message>
        <source>Template editing mode on — drag to move, Shift to disable snap, resize from corner</source>
        <translation>テンプレート編集モード オン — ドラッグで移動、Shift でスナップ解除、角でサイズ変更</translation>
    </message>
    <message>
        <source>Template editing finished</source>
        <translation>テンプレートの編集を終了しました</translation>
    </message>
    <message>
        <source>No 2D drawing active</source>
        <translation>2D 図面が開いていません</translation>
    </message>
    <message>
        <source>First enter template edit mode</source>
        <translation>先にテンプレート編集モードに入ってください</translation>
    </message>
    <message>
        <source>Click a field first to select it</source>
        <translation>先にフィールドをクリックして選んでください</translation>
    </message>
    <message>
        <source>No fields to save</source>
        <translation>保存するフィールドがありません</translation>
    </message>
    <message>
        <source>Save Title Block Template</source>
        <translation>表題欄テンプレートを保存</translation>
    </message>
    <message>
        <source>Template ID (ASCII snake_case):</source>
        <translation>テンプレート ID (ASCII の snake_case):</translation>
    </message>
    <message>
        <source>Failed to save template: %1</source>
        <translation>テンプレートを保存できませんでした: %1</translation>
    </message>
    <message>
        <source>Template &quot;%1&quot; saved</source>
        <translation>テンプレート「%1」を保存しました</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No frame templates in %1: the built-in frame stays</source>
        <translation>%1 に図枠テンプレートがありません: 組み込みの図枠のままです</translation>
    </message>
    <message numerus="yes">
        <source>Frame templates reloaded (%n file(s))</source>
        <translation>
            <numerusform>図枠テンプレートを再読み込みしました (%n 個のファイル)</numerusform>
        </translation>
    </message>
    <message>
        <source>No frame template on this drawing: nothing to unlock</source>
        <translation>この図面には図枠テンプレートがありません: 固定を解除するものはありません</translation>
    </message>
    <message>
        <source>The frame has no changes of this project: nothing to reset</source>
        <translation>このプロジェクトでの図枠の変更はありません: 戻すものはありません</translation>
    </message>
    <message>
        <source>Frame changes removed: no frame template found, the built-in frame is shown</source>
        <translation>図枠の変更を取り消しました: 図枠テンプレートがないため、組み込みの図枠を表示します</translation>
    </message>
    <message>
        <source>The built-in title block shows the drawing&apos;s standard, scale, sheet and unit and has no values to fill. Choose a title block template to fill in values.</source>
        <translation>組み込みの表題欄は図面の規格・尺度・用紙・単位を表示するもので、記入する値はありません。値を記入するには表題欄テンプレートを選んでください。</translation>
    </message>
    <message>
        <source>The project %1 belongs to another STEP file (%2): it was not restored and will not be overwritten</source>
        <translation>プロジェクト %1 は別の STEP ファイル (%2) のものです: 復元せず、上書きもしません</translation>
    </message>
    <message>
        <source>No annotation has a position of its own to reset</source>
        <translation>位置を戻す注記はありません</translation>
    </message>
    <message>
        <source>Tool: %1</source>
        <translation>ツール: %1</translation>
    </message>
    <message>
        <source>The project file %1 was changed by another program; it is left as it is. Save the changes under a new name (File &gt; Save As).</source>
        <translation>プロジェクトファイル %1 は別のプログラムに変更されました。そのままにしてあります。変更は新しい名前で保存してください (ファイル &gt; 名前を付けて保存)。</translation>
    </message>
    <message>
        <source>The project file %1 was changed by another program; it is left as it is, and changes are saved to %2 instead.</source>
        <translation>プロジェクトファイル %1 は別のプログラムに変更されました。そのままにしてあり、変更は代わりに %2 に保存します。</translation>
    </message>
    <message>
        <source>Part volume: type e.g. &apos;measure volume %1&apos; in the Command box</source>
        <translation>部品体積: コマンド欄に &apos;measure volume %1&apos; のように入力します</translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>The 3D view&apos;s window was closed by another program</source>
        <translation>3D ビューのウィンドウが別のプログラムによって閉じられました</translation>
    </message>
    <message>
        <source>Choose Coordinate X, Y or Z from the Measure menu</source>
        <translation>計測メニューから「座標 X」「座標 Y」「座標 Z」のいずれかを選んでください</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>正面</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上面</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右側面</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>背面</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>下面</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左側面</translation>
    </message>
    <message>
        <source>Axonometric</source>
        <translation>等角投影</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>カスタム</translation>
    </message>
    <message>
        <source>Part %1 could not be shown: %2</source>
        <translation>部品 %1 を表示できませんでした: %2</translation>
    </message>
    <message>
        <source>The 3D view could not be updated: %1</source>
        <translation>3D ビューを更新できませんでした: %1</translation>
    </message>
    <message>
        <source>The 3D view could not be drawn: %1</source>
        <translation>3D ビューを描画できませんでした: %1</translation>
    </message>
    <message>
        <source>The 3D view could not be started: %1</source>
        <translation>3D ビューを開始できませんでした: %1</translation>
    </message>
    <message>
        <source>Viewer is not ready</source>
        <translation>ビューアーの準備ができていません</translation>
    </message>
    <message>
        <source>Dimension %1 could not be shown</source>
        <translation>寸法 %1 を表示できませんでした</translation>
    </message>
    <message>
        <source>Dimensions could not be redrawn: %1</source>
        <translation>寸法を描き直せませんでした: %1</translation>
    </message>
    <message>
        <source>No display: the 3D view cannot render an image here. Start Velto with an X display (DISPLAY set, or under xvfb-run) to take screenshots.</source>
        <translation>ディスプレイがありません: ここでは 3D ビューの画像を描けません。スクリーンショットを撮るには X ディスプレイのある状態 (DISPLAY を設定するか xvfb-run の下) で Velto を起動してください。</translation>
    </message>
    <message>
        <source>Could not render the viewport image: %1</source>
        <translation>ビューの画像を描けませんでした: %1</translation>
    </message>
    <message>
        <source>Could not render the viewport image</source>
        <translation>ビューの画像を描けませんでした</translation>
    </message>
    <message>
        <source>Could not save the image to %1</source>
        <translation>画像を %1 に保存できませんでした</translation>
    </message>
    <message>
        <source>Edit Position</source>
        <translation>位置を編集</translation>
    </message>
    <message>
        <source>Edit Value</source>
        <translation>値を編集</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Edit Position: drag the selected dimension to move it</source>
        <translation>位置を編集: 選んだ寸法をドラッグして移動します</translation>
    </message>
    <message>
        <source>Dimension deleted</source>
        <translation>寸法を削除しました</translation>
    </message>
    <message>
        <source>%1 dimensions deleted</source>
        <translation>%1 個の寸法を削除しました</translation>
    </message>
    <message>
        <source>Surface roughness annotation deleted</source>
        <translation>表面粗さ記号を削除しました</translation>
    </message>
    <message>
        <source>%1 surface roughness annotations deleted</source>
        <translation>%1 個の表面粗さ記号を削除しました</translation>
    </message>
    <message>
        <source>Snap: %1</source>
        <translation>スナップ: %1</translation>
    </message>
    <message>
        <source>Skipped — pick a part to place.</source>
        <translation>スキップしました — 配置する部品を選んでください。</translation>
    </message>
    <message>
        <source>Placement canceled - pick a face</source>
        <translation>配置を取り消しました - 面を選んでください</translation>
    </message>
    <message>
        <source>Note canceled - pick a point</source>
        <translation>注記を取り消しました - 点を選んでください</translation>
    </message>
    <message>
        <source>Placement canceled - pick the second reference</source>
        <translation>配置を取り消しました - 2 つ目の基準を選んでください</translation>
    </message>
    <message>
        <source>Measurement canceled - pick the first element</source>
        <translation>測定を取り消しました - 1 つ目の要素を選んでください</translation>
    </message>
    <message>
        <source>Pick an edge</source>
        <translation>エッジを選んでください</translation>
    </message>
    <message>
        <source>Move the cursor to place the dimension, then click</source>
        <translation>カーソルを動かして寸法の位置を決め、クリックしてください</translation>
    </message>
    <message>
        <source>Move near a vertex, endpoint, midpoint, circle center or edge</source>
        <translation>頂点、端点、中点、円の中心またはエッジの近くに動かしてください</translation>
    </message>
    <message>
        <source>Pick the second snap point or a planar face (Esc to cancel)</source>
        <translation>2 つ目のスナップ点か平面を選んでください (Esc で取り消し)</translation>
    </message>
    <message>
        <source>%1 | pick the second snap point or press Esc</source>
        <translation>%1 | 2 つ目のスナップ点を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Pick a circular edge</source>
        <translation>円形のエッジを選んでください</translation>
    </message>
    <message>
        <source>Move the cursor to place the leader, then click</source>
        <translation>カーソルを動かして引出線の位置を決め、クリックしてください</translation>
    </message>
    <message>
        <source>Pick a straight edge</source>
        <translation>直線のエッジを選んでください</translation>
    </message>
    <message>
        <source>Pick the second edge (Esc to cancel)</source>
        <translation>2 つ目のエッジを選んでください (Esc で取り消し)</translation>
    </message>
    <message>
        <source>Move the cursor to choose the angle arc, then click</source>
        <translation>カーソルを動かして角度の円弧を決め、クリックしてください</translation>
    </message>
    <message>
        <source>%1 | pick the second edge or press Esc</source>
        <translation>%1 | 2 つ目のエッジを選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Pick the second entity for Smart Measure (Esc to cancel)</source>
        <translation>スマート測定の 2 つ目の要素を選んでください (Esc で取り消し)</translation>
    </message>
    <message>
        <source>Center distance</source>
        <translation>中心間距離</translation>
    </message>
    <message>
        <source>Axis distance</source>
        <translation>軸間距離</translation>
    </message>
    <message>
        <source>True 3D minimum distance</source>
        <translation>3D の最短距離</translation>
    </message>
    <message>
        <source>Parallel plane distance</source>
        <translation>平行な平面間の距離</translation>
    </message>
    <message>
        <source>Smart Measure choice canceled; pick the second entity again</source>
        <translation>スマート測定の選択を取り消しました。2 つ目の要素をもう一度選んでください</translation>
    </message>
    <message>
        <source>%1 | pick another second entity or press Esc</source>
        <translation>%1 | 別の 2 つ目の要素を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Pick a vertex for the coordinate measurement</source>
        <translation>座標を測る頂点を選んでください</translation>
    </message>
    <message>
        <source>%1 | pick the next vertex or press Esc</source>
        <translation>%1 | 次の頂点を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Pick the second circular edge (Esc to cancel)</source>
        <translation>2 つ目の円形エッジを選んでください (Esc で取り消し)</translation>
    </message>
    <message>
        <source>%1 | pick the next first circular edge or press Esc</source>
        <translation>%1 | 次の 1 つ目の円形エッジを選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>%1 | pick another second circular edge or press Esc</source>
        <translation>%1 | 別の 2 つ目の円形エッジを選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Pick a face to view and dimension on</source>
        <translation>表示して寸法を付ける面を選んでください</translation>
    </message>
    <message>
        <source>Viewing %1 (view &quot;%2&quot;) — new measurements land on this view; pick another face or press Esc</source>
        <translation>%1 を表示中 (ビュー「%2」) — 新しい測定はこのビューに付きます。別の面を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>This face has no usable normal — pick a planar or cylindrical face</source>
        <translation>この面には使える法線がありません — 平面か円筒面を選んでください</translation>
    </message>
    <message>
        <source>%1 | pick the next reference or press Esc</source>
        <translation>%1 | 次の基準を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>The progressive group %1 cannot be edited: its id holds blanks</source>
        <translation>累進寸法グループ %1 は編集できません: ID に空白が含まれています</translation>
    </message>
    <message>
        <source>Pick a point on the part to attach the note</source>
        <translation>注記を付ける部品上の点を選んでください</translation>
    </message>
    <message>
        <source>Move the cursor to place the note text, then click</source>
        <translation>カーソルを動かして注記の文字の位置を決め、クリックしてください</translation>
    </message>
    <message>
        <source>Abc</source>
        <translation>Abc</translation>
    </message>
    <message>
        <source>Note created - pick the next point or press Esc</source>
        <translation>注記を作成しました - 次の点を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Pick a face for the surface roughness annotation</source>
        <translation>表面粗さ記号を付ける面を選んでください</translation>
    </message>
    <message>
        <source>Could not determine a point on this face</source>
        <translation>この面の上の点を決められませんでした</translation>
    </message>
    <message>
        <source>Surface roughness updated - pick another face or press Esc</source>
        <translation>表面粗さを更新しました - 別の面を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Could not update the surface roughness annotation</source>
        <translation>表面粗さ記号を更新できませんでした</translation>
    </message>
    <message>
        <source>Surface roughness unchanged - pick another face or press Esc</source>
        <translation>表面粗さは変わっていません - 別の面を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Move the cursor to place the roughness label, then click</source>
        <translation>カーソルを動かして粗さ記号の位置を決め、クリックしてください</translation>
    </message>
    <message>
        <source>Surface roughness canceled - pick a face</source>
        <translation>表面粗さを取り消しました - 面を選んでください</translation>
    </message>
    <message>
        <source>Surface roughness created - pick the next face or press Esc</source>
        <translation>表面粗さを作成しました - 次の面を選ぶか Esc を押してください</translation>
    </message>
    <message>
        <source>Could not reload the rendered image from %1</source>
        <translation>描いた画像を %1 から読み直せませんでした</translation>
    </message>
    <message>
        <source>Could not save the annotated image to %1</source>
        <translation>注記付きの画像を %1 に保存できませんでした</translation>
    </message>
    <message>
        <source>Base part set — pick the next part to place.</source>
        <translation>基準部品を決めました — 次に配置する部品を選んでください。</translation>
    </message>
    <message>
        <source>Part already placed — pick an unplaced part.</source>
        <translation>この部品は配置済みです — 未配置の部品を選んでください。</translation>
    </message>
    <message>
        <source>No planar contact with placed parts — Enter places it as a new base, Esc skips.</source>
        <translation>配置済みの部品と平面で接していません — Enter で新しい基準として配置、Esc でスキップします。</translation>
    </message>
    <message>
        <source>Contact with &quot;%1&quot; — Enter places %2 dimension(s), Esc skips.</source>
        <translation>「%1」と接しています — Enter で %2 個の寸法を配置、Esc でスキップします。</translation>
    </message>
    <message>
        <source>Surface roughness %1 could not be shown</source>
        <translation>表面粗さ %1 を表示できませんでした</translation>
    </message>
    <message>
        <source>A .%1 file cannot hold a %2 drawing</source>
        <translation>.%1 ファイルには %2 図面を保存できません</translation>
    </message>
    <message>
        <source>Surface roughness records are invalid</source>
        <translation>表面粗さの記録が正しくありません</translation>
    </message>
    <message>
        <source>Surface roughness created; this view sees its label edge-on: turn the view to see it</source>
        <translation>表面粗さ記号を作成しました。このビューからは記号が真横に見えます: 記号を見るにはビューを回してください</translation>
    </message>
</context>
<context>
    <name>SaveFileDialog</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 は既に存在します。
置き換えますか?</translation>
    </message>
</context>
<context>
    <name>SurfaceRoughnessDialog</name>
    <message>
        <source>Surface Roughness</source>
        <translation>表面粗さ</translation>
    </message>
    <message>
        <source>Ra</source>
        <translation>Ra</translation>
    </message>
    <message>
        <source>Company triangles</source>
        <translation>社内三角記号</translation>
    </message>
    <message>
        <source>Notation:</source>
        <translation>表記:</translation>
    </message>
    <message>
        <source>Ra value:</source>
        <translation>Ra 値:</translation>
    </message>
    <message>
        <source>Triangle level:</source>
        <translation>三角記号の数:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>プレビュー:</translation>
    </message>
    <message>
        <source>Invalid Ra</source>
        <translation>Ra が正しくありません</translation>
    </message>
    <message>
        <source>Ra must be a positive number.</source>
        <translation>Ra は正の数で入力してください。</translation>
    </message>
    <message>
        <source>Invalid Surface Roughness</source>
        <translation>表面粗さが正しくありません</translation>
    </message>
</context>
<context>
    <name>SurfaceRoughnessSettingsDialog</name>
    <message>
        <source>Surface Roughness Settings</source>
        <translation>表面粗さの設定</translation>
    </message>
    <message>
        <source>Ra</source>
        <translation>Ra</translation>
    </message>
    <message>
        <source>Company triangles</source>
        <translation>社内三角記号</translation>
    </message>
    <message>
        <source>Default notation:</source>
        <translation>既定の表記:</translation>
    </message>
    <message>
        <source>Ra precision:</source>
        <translation>Ra の小数桁数:</translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation>履歴を消去</translation>
    </message>
    <message>
        <source>Recent Ra values:</source>
        <translation>最近の Ra 値:</translation>
    </message>
    <message>
        <source>Preview Ra:</source>
        <translation>プレビューの Ra:</translation>
    </message>
    <message>
        <source>Preview triangle level:</source>
        <translation>プレビューの三角記号:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>プレビュー:</translation>
    </message>
    <message>
        <source>Color annotated faces</source>
        <translation>注記した面を着色</translation>
    </message>
    <message>
        <source>Triangle colors:</source>
        <translation>三角記号の色:</translation>
    </message>
    <message>
        <source>Ra value</source>
        <translation>Ra 値</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>色</translation>
    </message>
    <message>
        <source>Add Ra</source>
        <translation>Ra を追加</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Ra colors:</source>
        <translation>Ra の色:</translation>
    </message>
    <message>
        <source>Ra values are displayed without a unit suffix. Triangle notation uses the text symbols shown in the preview.</source>
        <translation>Ra 値は単位なしで表示されます。三角記号の表記はプレビューに示す文字記号を使います。</translation>
    </message>
    <message>
        <source>Choose face color</source>
        <translation>面の色を選択</translation>
    </message>
    <message>
        <source>Ra value is in use</source>
        <translation>使用中の Ra 値</translation>
    </message>
    <message>
        <source>Ra %1 is used by an existing annotation and cannot be deleted.</source>
        <translation>Ra %1 は既存の注記で使われているため削除できません。</translation>
    </message>
    <message>
        <source>Ra %1 is used by an existing annotation and its color rule cannot be removed or renamed.</source>
        <translation>Ra %1 は既存の注記で使われているため、その色の規則は削除も値の変更もできません。</translation>
    </message>
    <message>
        <source>Invalid color rules</source>
        <translation>色の規則が正しくありません</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>TitleBarWidget</name>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直し</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>アシスタント</translation>
    </message>
    <message>
        <source>No file loaded</source>
        <translation>ファイル未読込</translation>
    </message>
</context>
<context>
    <name>TitleBlockFieldDialog</name>
    <message>
        <source>Add Title Block Field</source>
        <translation>表題欄フィールドを追加</translation>
    </message>
    <message>
        <source>Edit Title Block Field</source>
        <translation>表題欄フィールドを編集</translation>
    </message>
    <message>
        <source>e.g. drawing_no</source>
        <translation>例: drawing_no</translation>
    </message>
    <message>
        <source>e.g. Drawing Number</source>
        <translation>例: 図面番号</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>数値</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日付</translation>
    </message>
    <message>
        <source>Multiline</source>
        <translation>複数行</translation>
    </message>
    <message>
        <source>Default value when empty</source>
        <translation>空のときの既定値</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>中央</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Lock position (cannot move in edit-values mode)</source>
        <translation>位置を固定 (値の編集モードでは動かせません)</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>ラベル:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>種類:</translation>
    </message>
    <message>
        <source>Default:</source>
        <translation>既定値:</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>幅:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高さ:</translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation>文字の大きさ:</translation>
    </message>
    <message>
        <source>Align:</source>
        <translation>揃え:</translation>
    </message>
</context>
<context>
    <name>TitleBlockTemplateDialog</name>
    <message>
        <source>Choose Title Block Template</source>
        <translation>表題欄テンプレートを選ぶ</translation>
    </message>
    <message>
        <source>Select a template to preview</source>
        <translation>プレビューするテンプレートを選んでください</translation>
    </message>
    <message>
        <source>Available templates:</source>
        <translation>使えるテンプレート:</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>エラー: %1</translation>
    </message>
    <message>
        <source>Paper: %1 %2</source>
        <translation>用紙: %1 %2</translation>
    </message>
    <message numerus="yes">
        <source>%n field(s)</source>
        <translation>
            <numerusform>%n 個のフィールド</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TitleBlockValuesDialog</name>
    <message>
        <source>Title Block Values</source>
        <translation>表題欄の値</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>フィールド</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <source>Title block values for %1</source>
        <translation>%1 の表題欄の値</translation>
    </message>
</context>
<context>
    <name>ToastWidget</name>
    <message>
        <source>… %1 of %2 lines not shown</source>
        <translation>… 全 %2 行のうち %1 行を省略</translation>
    </message>
</context>
<context>
    <name>TweaksPanel</name>
    <message>
        <source>Appearance</source>
        <translation>外観</translation>
    </message>
    <message>
        <source>Toolbar density</source>
        <translation>ツールバーの密度</translation>
    </message>
    <message>
        <source>Comfortable</source>
        <translation>ゆったり</translation>
    </message>
    <message>
        <source>Compact</source>
        <translation>コンパクト</translation>
    </message>
    <message>
        <source>Accent</source>
        <translation>アクセントカラー</translation>
    </message>
</context>
<context>
    <name>ViewToolbarWidget</name>
    <message>
        <source>Top</source>
        <translation>上面</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>正面</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>下面</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右側面</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左側面</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>背面</translation>
    </message>
    <message>
        <source>Axo</source>
        <translation>等角</translation>
    </message>
</context>
<context>
    <name>velto::DrawingViewWidget</name>
    <message>
        <source>No 2D drawing</source>
        <translation>2D図面がありません</translation>
    </message>
    <message>
        <source>%1  %2  %3 views  %4 projected dims</source>
        <translation>%1  %2  ビュー %3  投影寸法 %4</translation>
    </message>
    <message>
        <source>STANDARD</source>
        <translation>規格</translation>
    </message>
    <message>
        <source>SCALE</source>
        <translation>尺度</translation>
    </message>
    <message>
        <source>SHEET</source>
        <translation>用紙</translation>
    </message>
    <message>
        <source>UNIT</source>
        <translation>単位</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>線</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>円</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>トリム</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>Edit Text</source>
        <translation>文字編集</translation>
    </message>
</context>
<context>
    <name>velto::ModelSession</name>
    <message>
        <source>The model could not be loaded: %1</source>
        <translation>モデルを読み込めませんでした: %1</translation>
    </message>
    <message>
        <source>The annotations could not be re-attached: %1</source>
        <translation>注記を付け直せませんでした: %1</translation>
    </message>
</context>
<context>
    <name>velto::OmittedDimensions</name>
    <message>
        <source>Hidden: show it again to put it on the sheet</source>
        <translation>非表示: 再び表示すると図面に載ります</translation>
    </message>
    <message>
        <source>Its geometry is no longer in the model: reattach it or delete it</source>
        <translation>参照する形状がモデルにありません: 付け直すか削除してください</translation>
    </message>
    <message>
        <source>Measured in a view the sheet does not draw (such as the axonometric view): measure it in the front, top or right view</source>
        <translation>図面に描かれないビュー (等角ビューなど) で測られています: 正面・平面・右側面のいずれかのビューで測ってください</translation>
    </message>
    <message>
        <source>Its drawing view is not on this sheet</source>
        <translation>この寸法の図面ビューがこの図面にありません</translation>
    </message>
    <message>
        <source>None of its points can be placed in its drawing view</source>
        <translation>どの点も図面ビューに置けません</translation>
    </message>
    <message>
        <source>The same size is already on the sheet in this view</source>
        <translation>同じ寸法がこのビューにすでに記入されています</translation>
    </message>
    <message>
        <source>It stands past the sheet&apos;s frame and no other paper or scale tried had room for it: move it, or choose a larger paper or a smaller scale</source>
        <translation>図面枠の外にはみ出しており、ほかの用紙や尺度でも収まりませんでした: 寸法を動かすか、大きい用紙か小さい尺度を選んでください</translation>
    </message>
    <message>
        <source>Its value lies on another dimension&apos;s value: move one of them</source>
        <translation>寸法値が別の寸法値に重なっています: どちらかを動かしてください</translation>
    </message>
    <message>
        <source>A line runs through its value, which may be misread or read as another dimension&apos;s: move the value or what the line belongs to</source>
        <translation>線が寸法値を横切っており、読み違えや別の寸法の値との取り違えのおそれがあります: 寸法値か線の元を動かしてください</translation>
    </message>
</context>
<context>
    <name>velto::OmittedDimensionsPanel</name>
    <message>
        <source>Not on this sheet: %1 of %2 dimensions</source>
        <translation>この図面に載っていない寸法: %2 件中 %1 件</translation>
    </message>
    <message>
        <source>Past the frame or on another value: %1 of %2 dimensions</source>
        <translation>枠外または別の寸法値と重なる寸法: %2 件中 %1 件</translation>
    </message>
    <message>
        <source>Crossed by a line: %1 of %2 dimensions</source>
        <translation>線が寸法値を横切る寸法: %2 件中 %1 件</translation>
    </message>
    <message>
        <source>Hide list</source>
        <translation>一覧を隠す</translation>
    </message>
    <message>
        <source>Show list</source>
        <translation>一覧を表示</translation>
    </message>
    <message>
        <source>Dimension</source>
        <translation>寸法</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Why it is not on the sheet</source>
        <translation>図面に載らない理由</translation>
    </message>
    <message>
        <source>Why it is not on the sheet or cannot be read</source>
        <translation>図面に載らない・読めない理由</translation>
    </message>
    <message>
        <source>Click an ID to select that dimension</source>
        <translation>ID をクリックするとその寸法を選択します</translation>
    </message>
</context>
<context>
    <name>AutoDimensionSummary</name>
    <message>
        <source>Auto Dimension made %1 dimension(s).</source>
        <translation>自動寸法で %1 個の寸法を記入しました。</translation>
    </message>
    <message>
        <source>Auto Dimension made no dimensions.</source>
        <translation>自動寸法で記入した寸法はありません。</translation>
    </message>
    <message>
        <source>Auto Dimension stopped: another model was opened</source>
        <translation>自動寸法を中止しました: 別のモデルが開かれました</translation>
    </message>
    <message>
        <source>Chamfers and fillets: %1 callout(s) on %2 parts.</source>
        <translation>面取り・フィレット: %2 個の部品に %1 個の寸法表記。</translation>
    </message>
    <message>
        <source>Chamfers and fillets: %1 callout(s).</source>
        <translation>面取り・フィレット: %1 個の寸法表記。</translation>
    </message>
    <message>
        <source>Holes: %1 dimension(s) on %2 parts.</source>
        <translation>穴: %2 個の部品に %1 個の寸法。</translation>
    </message>
    <message>
        <source>Holes: %1 dimension(s).</source>
        <translation>穴: %1 個の寸法。</translation>
    </message>
    <message>
        <source>Left out or worth a look:</source>
        <translation>省略した項目と確認事項:</translation>
    </message>
    <message>
        <source>No model is loaded: there is nothing to dimension.</source>
        <translation>モデルが読み込まれていないため、寸法を記入するものがありません。</translation>
    </message>
    <message>
        <source>Outlines and sections: %1 dimension(s) on %2 parts.</source>
        <translation>外形と断面: %2 個の部品に %1 個の寸法。</translation>
    </message>
    <message>
        <source>Outlines and sections: %1 dimension(s).</source>
        <translation>外形と断面: %1 個の寸法。</translation>
    </message>
    <message>
        <source>Placed parts: %1 dimension(s) on %2 parts.</source>
        <translation>部品の配置: %2 個の部品に %1 個の寸法。</translation>
    </message>
    <message>
        <source>Placed parts: %1 dimension(s).</source>
        <translation>部品の配置: %1 個の寸法。</translation>
    </message>
</context>
<context>
    <name>DimensionCheckReport</name>
    <message>
        <source>the overall size</source>
        <translation>全体寸法</translation>
    </message>
    <message>
        <source>the outline</source>
        <translation>外形</translation>
    </message>
    <message>
        <source>%1 chain(s) of dimensions do not stand on one line on the drawing.</source>
        <translation>図面上で %1 組の直列寸法が一直線に並んでいません。</translation>
    </message>
    <message>
        <source>%1 dimension line(s) cross another on the drawing.</source>
        <translation>図面上で %1 本の寸法線が他の寸法線と交差しています。</translation>
    </message>
    <message>
        <source>%1 dimension text(s) overlap others on the drawing.</source>
        <translation>図面上で %1 個の寸法値が他と重なっています。</translation>
    </message>
    <message>
        <source>%1 dimension value(s) have a line through them on the drawing.</source>
        <translation>図面上で %1 個の寸法値を線が横切っています。</translation>
    </message>
    <message>
        <source>%1 dimension text(s) stand away from their lines on the drawing.</source>
        <translation>図面上で %1 個の寸法値が自分の寸法線から離れています。</translation>
    </message>
    <message>
        <source>%1 dimension(s) are measured in the coordinate system of another part: %2</source>
        <translation>%1 個の寸法が別の部品の座標系で測られています: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) are not valid: %2</source>
        <translation>%1 個の寸法が無効です: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) belong to a part the model does not have: %2</source>
        <translation>%1 個の寸法がモデルにない部品に属しています: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) belong to no view of the drawing: %2</source>
        <translation>%1 個の寸法が図面のどのビューにも属していません: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) lost the geometry they measure: %2</source>
        <translation>%1 個の寸法が測る形状を失っています: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) name a coordinate system that could not be checked: %2</source>
        <translation>%1 個の寸法が確認できない座標系を参照しています: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) name a coordinate system that does not exist: %2</source>
        <translation>%1 個の寸法が存在しない座標系を参照しています: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) name a datum that does not exist: %2</source>
        <translation>%1 個の寸法が存在しないデータムを参照しています: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) repeat another dimension: %2</source>
        <translation>%1 個の寸法が他の寸法と重複しています: %2</translation>
    </message>
    <message>
        <source>%1 dimension(s) say again what others already give:</source>
        <translation>%1 個の寸法は他の寸法で既に決まっている内容の繰り返しです:</translation>
    </message>
    <message>
        <source>%1 dimension(s) the recognised features ask for are missing:</source>
        <translation>認識した形状に必要な寸法が %1 個不足しています:</translation>
    </message>
    <message>
        <source>%1 dimension(s) use a datum of another coordinate system: %2</source>
        <translation>%1 個の寸法が別の座標系のデータムを使っています: %2</translation>
    </message>
    <message>
        <source>%1 feature dimension(s) are not tied to the coordinate system of their part: %2</source>
        <translation>%1 個の形状寸法が部品の座標系に結び付いていません: %2</translation>
    </message>
    <message>
        <source>%1 hole position(s) are measured from another datum than their hole's datum setting: %2</source>
        <translation>%1 個の穴位置が穴のデータム設定と異なるデータムから測られています: %2</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%2 の %1</translation>
    </message>
    <message>
        <source>%1 time(s) a longer dimension stands nearer the part than a shorter one it spans.</source>
        <translation>図面上で %1 か所、長い寸法がその内側の短い寸法より部品の近くにあります。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Every dimension the recognised features ask for is there.</source>
        <translation>認識した形状に必要な寸法はすべて記入されています。</translation>
    </message>
    <message>
        <source>No errors were found.</source>
        <translation>エラーは見つかりませんでした。</translation>
    </message>
    <message>
        <source>The %1 view holds %2 dimensions: too many to read well.</source>
        <translation>%1ビューには %2 個の寸法があり、多すぎて読みにくくなっています。</translation>
    </message>
    <message>
        <source>a hole spacing that follows from the positions of %1</source>
        <translation>%1 の位置から決まる穴の間隔</translation>
    </message>
    <message>
        <source>back</source>
        <translation>背面</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下面</translation>
    </message>
    <message>
        <source>depth</source>
        <translation>深さ</translation>
    </message>
    <message>
        <source>first leg</source>
        <translation>一方の辺</translation>
    </message>
    <message>
        <source>flange %1</source>
        <translation>フランジ %1</translation>
    </message>
    <message>
        <source>front</source>
        <translation>正面</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左側面</translation>
    </message>
    <message>
        <source>length</source>
        <translation>長さ</translation>
    </message>
    <message>
        <source>no view</source>
        <translation>ビューなし</translation>
    </message>
    <message>
        <source>overall size along X</source>
        <translation>X 方向の全体寸法</translation>
    </message>
    <message>
        <source>overall size along Y</source>
        <translation>Y 方向の全体寸法</translation>
    </message>
    <message>
        <source>overall size along Z</source>
        <translation>Z 方向の全体寸法</translation>
    </message>
    <message>
        <source>position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>position of wall %1</source>
        <translation>壁 %1 の位置</translation>
    </message>
    <message>
        <source>radius</source>
        <translation>半径</translation>
    </message>
    <message>
        <source>repeats the %1 of %2</source>
        <translation>%2 の%1と重複</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右側面</translation>
    </message>
    <message>
        <source>second leg</source>
        <translation>もう一方の辺</translation>
    </message>
    <message>
        <source>size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>thickness</source>
        <translation>厚さ</translation>
    </message>
    <message>
        <source>top</source>
        <translation>平面</translation>
    </message>
    <message>
        <source>width</source>
        <translation>幅</translation>
    </message>
</context>
<context>
    <name>ResultNotes</name>
    <message>
        <source>%1 (%2 times)</source>
        <translation>%1 (%2 回)</translation>
    </message>
    <message>
        <source>%1 (%2 times, on %3 parts: %4)</source>
        <translation>%1 (%2 回、%3 個の部品: %4)</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 ほか %2 件</translation>
    </message>
    <message>
        <source>%1 bends have no arc edge of their radius, so their notes were left out: %2</source>
        <translation>%1 か所の曲げに半径の円弧エッジがないため、その注記を省略しました: %2</translation>
    </message>
    <message>
        <source>%1 bends have no inner face found, so their radius notes were left out: %2</source>
        <translation>%1 か所の曲げで内側の面が見つからないため、半径の注記を省略しました: %2</translation>
    </message>
    <message>
        <source>%1 callouts are left off the drawing because no view shows a line of them: %2</source>
        <translation>%1 個の寸法表記は、どのビューにもその線が描かれないため図面から省きました: %2</translation>
    </message>
    <message>
        <source>%1 chamfers have no bevel-width edge to attach their callout to: %2</source>
        <translation>%1 か所の面取りに寸法表記を付ける面取り幅のエッジがありません: %2</translation>
    </message>
    <message>
        <source>%1 could not be found in the model</source>
        <translation>%1 がモデル内に見つかりません</translation>
    </message>
    <message>
        <source>%1 features have no face to attach their callout to: %2</source>
        <translation>%1 個の形状に寸法表記を付ける面がありません: %2</translation>
    </message>
    <message>
        <source>%1 fillets have no arc edge to attach their callout to: %2</source>
        <translation>%1 か所のフィレットに寸法表記を付ける円弧エッジがありません: %2</translation>
    </message>
    <message>
        <source>%1 hole callouts were left out for want of a usable circular edge: %2</source>
        <translation>使える円形エッジがないため %1 個の穴の寸法表記を省略しました: %2</translation>
    </message>
    <message>
        <source>%1 holes have coloured faces that match several hole classes: %2</source>
        <translation>%1 個の穴で、色の付いた面が複数の穴種別に当てはまります: %2</translation>
    </message>
    <message>
        <source>%1 holes have no circular edge that matches their pilot diameter: %2</source>
        <translation>%1 個の穴に下穴径と合う円形エッジがありません: %2</translation>
    </message>
    <message>
        <source>%1 references could not be found in the model: %2</source>
        <translation>%1 個の参照がモデル内に見つかりません: %2</translation>
    </message>
    <message>
        <source>%1 wall positions were left out because they repeat other dimensions: %2</source>
        <translation>%1 個の壁の位置寸法は他の寸法と重複するため省略しました: %2</translation>
    </message>
    <message>
        <source>%1 walls are 45° chamfers and take chamfer/fillet callouts: %2</source>
        <translation>%1 個の壁は 45° の面取りのため、面取り・フィレットの寸法表記で示します: %2</translation>
    </message>
    <message>
        <source>%1 walls are rounded (fillet) edges and take chamfer/fillet callouts: %2</source>
        <translation>%1 個の壁は丸み (フィレット) のため、面取り・フィレットの寸法表記で示します: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: %2 (%3 times)</source>
        <translation>%1: %2 (%3 回)</translation>
    </message>
    <message>
        <source>%1: no arc edge of radius %2 to attach the callout to</source>
        <translation>%1: 寸法表記を付ける半径 %2 の円弧エッジがありません</translation>
    </message>
    <message>
        <source>%1: no bevel-width edge to attach the callout to</source>
        <translation>%1: 寸法表記を付ける面取り幅のエッジがありません</translation>
    </message>
    <message>
        <source>%1: no face to attach the callout to</source>
        <translation>%1: 寸法表記を付ける面がありません</translation>
    </message>
    <message>
        <source>%1: no view shows a line of it, so its callout is left off the drawing</source>
        <translation>%1: どのビューにもその線が描かれないため、寸法表記を図面から省きました</translation>
    </message>
    <message>
        <source>Bend %1: its inner face was not found, so its radius note was left out</source>
        <translation>曲げ %1: 内側の面が見つからないため、半径の注記を省略しました</translation>
    </message>
    <message>
        <source>Bend %1: no arc edge of radius %2, so its radius note was left out</source>
        <translation>曲げ %1: 半径 %2 の円弧エッジがないため、半径の注記を省略しました</translation>
    </message>
    <message>
        <source>Callout %1 was left out: it has no usable circular edge</source>
        <translation>寸法表記 %1 を省略しました: 使える円形エッジがありません</translation>
    </message>
    <message>
        <source>Flange %1 was left out: its bend is too shallow for an inside flange dimension</source>
        <translation>フランジ %1 を省略しました: 曲げが浅すぎて内側のフランジ寸法を記入できません</translation>
    </message>
    <message>
        <source>Flange %1 was left out: its bends turn about different axes</source>
        <translation>フランジ %1 を省略しました: 曲げの軸がそろっていません</translation>
    </message>
    <message>
        <source>Flange %1 was left out: more than two bends meet it</source>
        <translation>フランジ %1 を省略しました: 3 つ以上の曲げにつながっています</translation>
    </message>
    <message>
        <source>Flange %1 was left out: the ends of its web were not found</source>
        <translation>フランジ %1 を省略しました: ウェブの端が見つかりません</translation>
    </message>
    <message>
        <source>Flange %1: no inner face beside it to measure to</source>
        <translation>フランジ %1: 寸法を測る隣の内側の面がありません</translation>
    </message>
    <message>
        <source>Hole %1: its coloured faces match several hole classes</source>
        <translation>穴 %1: 色の付いた面が複数の穴種別に当てはまります</translation>
    </message>
    <message>
        <source>Hole %1: no circular edge matches its pilot diameter</source>
        <translation>穴 %1: 下穴径と合う円形エッジがありません</translation>
    </message>
    <message>
        <source>It has no flat face against the part it sits on</source>
        <translation>載っている部品と平面で接していません</translation>
    </message>
    <message>
        <source>It touches another part, but no placement dimension could be made</source>
        <translation>他の部品と接していますが、配置寸法を記入できませんでした</translation>
    </message>
    <message>
        <source>It touches no other part on a flat face, so it was kept as a datum</source>
        <translation>他の部品と平面で接していないため、データムとして残しました</translation>
    </message>
    <message>
        <source>No bends were recognised</source>
        <translation>曲げを認識できませんでした</translation>
    </message>
    <message>
        <source>No datum corner was found, so the hole positions were left out</source>
        <translation>基準となる角が見つからないため、穴の位置寸法を省略しました</translation>
    </message>
    <message>
        <source>No free edge was found for the thickness dimension</source>
        <translation>厚さ寸法を記入する自由端が見つかりません</translation>
    </message>
    <message>
        <source>No machined outline was recognised: %1</source>
        <translation>加工外形を認識できませんでした: %1</translation>
    </message>
    <message>
        <source>No model is loaded</source>
        <translation>モデルが読み込まれていません</translation>
    </message>
    <message>
        <source>No origin corner was found, so the progressive dimensions were left out</source>
        <translation>原点となる角が見つからないため、累進寸法を省略しました</translation>
    </message>
    <message>
        <source>No straight flanges were recognised</source>
        <translation>まっすぐなフランジを認識できませんでした</translation>
    </message>
    <message>
        <source>Placing parts needs at least 2 parts</source>
        <translation>部品の配置には 2 個以上の部品が必要です</translation>
    </message>
    <message>
        <source>The 3D view is not ready</source>
        <translation>3D ビューの準備ができていません</translation>
    </message>
    <message>
        <source>The arrangement could not be shown and was taken back: %1</source>
        <translation>整列した寸法を表示できなかったため、元に戻しました: %1</translation>
    </message>
    <message>
        <source>The axes of the box section are not square to each other</source>
        <translation>角形鋼管の軸が互いに直交していません</translation>
    </message>
    <message>
        <source>The faces of the angle section were not found</source>
        <translation>山形鋼の面が見つかりません</translation>
    </message>
    <message>
        <source>The outer faces of the box section were not found</source>
        <translation>角形鋼管の外面が見つかりません</translation>
    </message>
    <message>
        <source>The part is not recognised as a box section</source>
        <translation>部品を角形鋼管として認識できません</translation>
    </message>
    <message>
        <source>The part is not recognised as an angle section</source>
        <translation>部品を山形鋼として認識できません</translation>
    </message>
    <message>
        <source>The points have no offset along the chosen axis</source>
        <translation>指定した軸の方向に点の間隔がありません</translation>
    </message>
    <message>
        <source>The points have no offset along the chosen direction</source>
        <translation>指定した方向に点の間隔がありません</translation>
    </message>
    <message>
        <source>The position of wall %1 along %2 was left out: it repeats another dimension</source>
        <translation>壁 %1 の %2 方向の位置寸法を省略しました: 他の寸法と重複します</translation>
    </message>
    <message>
        <source>The wall faces of the box section were not found</source>
        <translation>角形鋼管の壁の面が見つかりません</translation>
    </message>
    <message>
        <source>Wall %1 is a 45° chamfer: it takes a chamfer/fillet callout</source>
        <translation>壁 %1 は 45° の面取りのため、面取り・フィレットの寸法表記で示します</translation>
    </message>
    <message>
        <source>Wall %1 is a rounded (fillet) edge: it takes a chamfer/fillet callout</source>
        <translation>壁 %1 は丸み (フィレット) のため、面取り・フィレットの寸法表記で示します</translation>
    </message>
    <message>
        <source>it has no largest flat face</source>
        <translation>最も大きな平面がありません</translation>
    </message>
    <message>
        <source>its largest flat face has no outer boundary</source>
        <translation>最も大きな平面に外周がありません</translation>
    </message>
    <message>
        <source>its outer outline has no walls to measure</source>
        <translation>外形に測れる壁がありません</translation>
    </message>
    <message>
        <source>outline recognition failed: %1</source>
        <translation>外形の認識に失敗しました: %1</translation>
    </message>
    <message>
        <source>outline recognition needs a plate or a solid block (this part is %1)</source>
        <translation>外形の認識には板材かブロック材が必要です (この部品は%1)</translation>
    </message>
    <message>
        <source>of no known kind</source>
        <translation>種類が不明です</translation>
    </message>
    <message>
        <source>a turned part</source>
        <translation>旋削部品です</translation>
    </message>
    <message>
        <source>a bent sheet</source>
        <translation>板金部品です</translation>
    </message>
    <message>
        <source>an angle section</source>
        <translation>山形鋼です</translation>
    </message>
    <message>
        <source>a box section</source>
        <translation>角形鋼管です</translation>
    </message>
    <message>
        <source>the part is not cut out of a plate or block</source>
        <translation>板材やブロック材から切り出した部品ではありません</translation>
    </message>
</context>
</TS>
