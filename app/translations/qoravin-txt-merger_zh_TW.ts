<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>AccessibleNames</name>
    <message>
        <source>文件列表</source>
        <translation>檔案清單</translation>
    </message>
    <message>
        <source>要合并的文件，按合并顺序排列。Delete 删除选中的文件，Ctrl+上/下 移动它，Ctrl+Home/End 移到顶部/底部，菜单键打开更多操作。</source>
        <translation>要合併的檔案，依合併順序排列。Delete 移除選取的檔案，Ctrl+上/下 移動它，Ctrl+Home/End 移至頂端/底端，選單鍵開啟更多操作。</translation>
    </message>
    <message>
        <source>横幅</source>
        <translation>橫幅</translation>
    </message>
    <message>
        <source>QoravinTXT合并器的横幅图片</source>
        <translation>QoravinTXT合併器的橫幅圖片</translation>
    </message>
    <message>
        <source>QQ 图标</source>
        <translation>QQ 圖示</translation>
    </message>
    <message>
        <source>主页图标</source>
        <translation>首頁圖示</translation>
    </message>
    <message>
        <source>QQ 联系</source>
        <translation>QQ 聯絡</translation>
    </message>
    <message>
        <source>打开与作者的 QQ 交谈</source>
        <translation>開啟與作者的 QQ 對話</translation>
    </message>
    <message>
        <source>作者主页</source>
        <translation>作者首頁</translation>
    </message>
    <message>
        <source>在浏览器中打开作者的主页</source>
        <translation>在瀏覽器中開啟作者的首頁</translation>
    </message>
</context>
<context>
    <name>AddCommand</name>
    <message>
        <source>添加文件</source>
        <translation>新增檔案</translation>
    </message>
</context>
<context>
    <name>BookInfoDialog</name>
    <message>
        <source>电子书信息</source>
        <translation>電子書資訊</translation>
    </message>
    <message>
        <source>（可不填）</source>
        <translation>（可不填）</translation>
    </message>
    <message>
        <source>（无封面）</source>
        <translation>（無封面）</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>選擇…</translation>
    </message>
    <message>
        <source>不用封面</source>
        <translation>不用封面</translation>
    </message>
    <message>
        <source>书名：</source>
        <translation>書名：</translation>
    </message>
    <message>
        <source>作者：</source>
        <translation>作者：</translation>
    </message>
    <message>
        <source>封面：</source>
        <translation>封面：</translation>
    </message>
    <message>
        <source>选择封面图片</source>
        <translation>選擇封面圖片</translation>
    </message>
    <message>
        <source>无封面</source>
        <translation>無封面</translation>
    </message>
    <message>
        <source>无预览</source>
        <translation>無預覽</translation>
    </message>
    <message>
        <source>图片(*.jpg *.jpeg *.png *.gif)</source>
        <translation>圖片(*.jpg *.jpeg *.png *.gif)</translation>
    </message>
</context>
<context>
    <name>BookOptions</name>
    <message>
        <source>电子书的书名；默认为这些文件所在文件夹的名字，没有时为输出文件的名字。</source>
        <translation>電子書的書名；預設為這些檔案所在資料夾的名稱，沒有時為輸出檔案的名稱。</translation>
    </message>
    <message>
        <source>书名</source>
        <translation>書名</translation>
    </message>
    <message>
        <source>电子书的作者；默认为窗口中上次填写的作者。</source>
        <translation>電子書的作者；預設為視窗中上次填寫的作者。</translation>
    </message>
    <message>
        <source>作者</source>
        <translation>作者</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>圖片</translation>
    </message>
    <message>
        <source>为给出的每个文件夹各合并一个文件，以文件夹命名，写入 -o 给出的文件夹（如 -o 书库 得到 书库/雨夜归人.epub）；子文件夹中的文件也加入，电子书中每个子文件夹为一卷。一个失败时照常生成其余的。</source>
        <translation>為給出的每個資料夾各合併一個檔案，以資料夾命名，寫入 -o 給出的資料夾（如 -o 書庫 得到 書庫/雨夜歸人.epub）；子資料夾中的檔案也加入，電子書中每個子資料夾為一卷。一個失敗時照常產生其餘的。</translation>
    </message>
    <message>
        <source>--each-folder 生成的格式：epub（电子书，默认）或 txt。</source>
        <translation>--each-folder 產生的格式：epub（電子書，預設）或 txt。</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>--format 不接受“%1”，可用的值：txt、epub。</source>
        <translation>--format 不接受「%1」，可用的值：txt、epub。</translation>
    </message>
    <message>
        <source>--title 不能与 --each-folder 一起使用：每本书以它的文件夹命名。</source>
        <translation>--title 不能與 --each-folder 一起使用：每本書以它的資料夾命名。</translation>
    </message>
    <message>
        <source>--cover 不能与 --each-folder 一起使用：每本书用它自己文件夹中的封面图片（cover.jpg 等）。</source>
        <translation>--cover 不能與 --each-folder 一起使用：每本書用它自己資料夾中的封面圖片（cover.jpg 等）。</translation>
    </message>
    <message>
        <source>--format 只能与 --each-folder 一起使用：合并为一个文件时，由输出文件名的后缀（.txt 或 .epub）决定格式。</source>
        <translation>--format 只能與 --each-folder 一起使用：合併為一個檔案時，由輸出檔名的副檔名（.txt 或 .epub）決定格式。</translation>
    </message>
    <message>
        <source>--%1 只用于 EPUB 电子书（输出文件名以 .epub 结尾，或 --format epub）。</source>
        <translation>--%1 只用於 EPUB 電子書（輸出檔名以 .epub 結尾，或 --format epub）。</translation>
    </message>
    <message>
        <source>电子书的封面图片（JPEG、PNG 或 GIF）；默认为这些文件所在文件夹中的 cover.jpg、cover.png、封面.jpg 或 封面.png，给出空值则不要封面。</source>
        <translation>電子書的封面圖片（JPEG、PNG 或 GIF）；預設為這些檔案所在資料夾中的 cover.jpg、cover.png、封面.jpg 或 封面.png，給出空值則不要封面。</translation>
    </message>
</context>
<context>
    <name>ClearCommand</name>
    <message>
        <source>清空</source>
        <translation>清除</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1: %2
用 --help 查看用法。</source>
        <translation>%1: %2
用 --help 查看用法。</translation>
    </message>
    <message>
        <source> / %1（%2%）</source>
        <translation> / %1（%2%）</translation>
    </message>
    <message>
        <source>选项 --%1 只能与 --merge 一起使用。</source>
        <translation>選項 --%1 只能與 --merge 一起使用。</translation>
    </message>
    <message>
        <source>缺少输出文件，请用 -o 文件 给出合并结果写到哪里。</source>
        <translation>缺少輸出檔案，請用 -o 檔案 指定合併結果寫到哪裡。</translation>
    </message>
    <message>
        <source>不接受“-”作为文件名：合并不读标准输入，也不写到标准输出。名为“-”的文件请写作 ./-</source>
        <translation>不接受「-」作為檔名：合併不讀取標準輸入，也不寫到標準輸出。名為「-」的檔案請寫作 ./-</translation>
    </message>
    <message>
        <source>没有需要合并的文件，请在选项后给出文件。</source>
        <translation>沒有要合併的檔案，請在選項後給出檔案。</translation>
    </message>
    <message>
        <source>合并已中断，没有写入任何内容。</source>
        <translation>合併已中斷，沒有寫入任何內容。</translation>
    </message>
    <message>
        <source>正在合并文件：%1</source>
        <translation>正在合併檔案：%1</translation>
    </message>
    <message>
        <source>--encoding 不接受“%1”，可用的值：%2。</source>
        <translation>--encoding 不接受「%1」，可用的值：%2。</translation>
    </message>
    <message>
        <source>--utf8 即 --encoding utf-8，不能与 --encoding %1 同时使用。</source>
        <translation>--utf8 即 --encoding utf-8，不能與 --encoding %1 同時使用。</translation>
    </message>
    <message>
        <source>--line-breaks 不接受“%1”，可用的值：%2。</source>
        <translation>--line-breaks 不接受「%1」，可用的值：%2。</translation>
    </message>
    <message>
        <source>%1 只能选一个。</source>
        <translation>%1 只能選一個。</translation>
    </message>
    <message>
        <source>--input-encoding 不接受“%1”，可用的值：%2。</source>
        <translation>--input-encoding 不接受「%1」，可用的值：%2。</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>編碼</translation>
    </message>
    <message>
        <source>显示本说明后退出。</source>
        <translation>顯示本說明後結束。</translation>
    </message>
    <message>
        <source>显示版本号后退出。</source>
        <translation>顯示版本號後結束。</translation>
    </message>
    <message>
        <source>不打开窗口，直接合并给出的文件。</source>
        <translation>不開啟視窗，直接合併給出的檔案。</translation>
    </message>
    <message>
        <source>输出文件</source>
        <translation>輸出檔案</translation>
    </message>
    <message>
        <source>把每个文件从它的编码转换为此编码后合并：%1（utf-8 不带BOM，utf-8-bom 只在开头写一个BOM）。有此编码无法表示的字符时不合并。</source>
        <translation>把每個檔案從它的編碼轉換為此編碼後合併：%1（utf-8 不含BOM，utf-8-bom 只在開頭寫入一個BOM）。有此編碼無法表示的字元時不合併。</translation>
    </message>
    <message>
        <source>按此编码读取每个文件，不自动检测（文字太少、无法判断编码时用）：%1。</source>
        <translation>依此編碼讀取每個檔案，不自動偵測（文字太少、無法判斷編碼時使用）：%1。</translation>
    </message>
    <message>
        <source>换行符</source>
        <translation>換行符號</translation>
    </message>
    <message>
        <source>换行符：%1（保持原样，Windows 的 CRLF，Linux、macOS 的 LF）。crlf 和 lf 也转换编码，未给出 --encoding 时转换为 UTF-8。</source>
        <translation>換行符號：%1（維持原樣，Windows 的 CRLF，Linux、macOS 的 LF）。crlf 和 lf 也會轉換編碼，未指定 --encoding 時轉換為 UTF-8。</translation>
    </message>
    <message>
        <source>同 --encoding utf-8。</source>
        <translation>同 --encoding utf-8。</translation>
    </message>
    <message>
        <source>把繁体字转为简体字（按词组转换，如“頭髮”转为“头发”）。</source>
        <translation>把繁體字轉為簡體字（依詞組轉換，如「頭髮」轉為「头发」）。</translation>
    </message>
    <message>
        <source>把简体字转为繁体字（按词组转换，如“头发”转为“頭髮”）。</source>
        <translation>把簡體字轉為繁體字（依詞組轉換，如「头发」轉為「頭髮」）。</translation>
    </message>
    <message>
        <source>把简体字转为繁体字，并用台湾的常用词（如“软件”转为“軟體”）。</source>
        <translation>把簡體字轉為繁體字，並使用臺灣的慣用詞（如「软件」轉為「軟體」）。</translation>
    </message>
    <message>
        <source>文件之间补充换行。</source>
        <translation>檔案之間補上換行。</translation>
    </message>
    <message>
        <source>在每个文件前插入文件名。</source>
        <translation>在每個檔案前插入檔名。</translation>
    </message>
    <message>
        <source>合并前按文件名的自然顺序排列（第2章在第10章之前）。</source>
        <translation>合併前依檔名的自然順序排列（第2章在第10章之前）。</translation>
    </message>
    <message>
        <source>把多个文本文件按顺序合并为一个文件。
不带 --merge 时打开窗口，给出的文件按顺序加入列表，文件夹加入其中的 .txt 文件；
带 --merge 时不打开窗口，把文件合并到 -o 指定的文件后退出（成功时退出码为 0，失败为 1，参数错误为 2）。
文件名中的 * 和 ? 在 Windows 上由本程序展开，按名称排列。</source>
        <translation>把多個文字檔依序合併為一個檔案。
不帶 --merge 時開啟視窗，給出的檔案依序加入清單，資料夾加入其中的 .txt 檔案；
帶 --merge 時不開啟視窗，把檔案合併到 -o 指定的檔案後結束（成功時結束代碼為 0，失敗為 1，參數錯誤為 2）。
檔名中的 * 和 ? 在 Windows 上由本程式展開，依名稱排列。</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>選項：</translation>
    </message>
    <message>
        <source>合并结果写入的文件（与 --merge 一起用），以 .epub 结尾时为电子书；已有的同名文件被替换。与 --each-folder 一起用时为输出文件夹。</source>
        <translation>合併結果寫入的檔案（與 --merge 一起使用），以 .epub 結尾時為電子書；已有的同名檔案會被取代。與 --each-folder 一起使用時為輸出資料夾。</translation>
    </message>
    <message>
        <source>用法：%1 [文件或文件夹...]
&#x3000;&#x3000;&#x3000;%1 --merge -o 输出文件 [选项] 文件...
&#x3000;&#x3000;&#x3000;%1 --merge --each-folder -o 输出文件夹 [选项] 文件夹...

</source>
        <translation>用法：%1 [檔案或資料夾...]
&#x3000;&#x3000;&#x3000;%1 --merge -o 輸出檔案 [選項] 檔案...
&#x3000;&#x3000;&#x3000;%1 --merge --each-folder -o 輸出資料夾 [選項] 資料夾...

</translation>
    </message>
    <message>
        <source>缺少输出文件夹，请用 -o 文件夹 给出各个文件写到哪里。</source>
        <translation>缺少輸出資料夾，請用 -o 資料夾 指定各個檔案寫到哪裡。</translation>
    </message>
    <message>
        <source>整理段落：每段开头统一为两个全角空格，去掉行尾空白，连续的空行只留一行，章节标题不缩进。也转换编码，未给出 --encoding 时转换为 UTF-8。</source>
        <translation>整理段落：每段開頭統一為兩個全形空格，去掉行尾空白，連續的空行只留一行，章節標題不縮排。也會轉換編碼，未指定 --encoding 時轉換為 UTF-8。</translation>
    </message>
    <message>
        <source>规则文件</source>
        <translation>規則檔案</translation>
    </message>
    <message>
        <source>按规则文件（UTF-8，每行一条规则）删除行：普通文字删除含有它的行，/…/ 之间是正则表达式，删除与之匹配的行；空行不算规则。合并成功后列出每条规则删除的行数。也转换编码。</source>
        <translation>依規則檔案（UTF-8，每行一條規則）移除行：一般文字移除含有它的行，/…/ 之間是正規表示式，移除與之相符的行；空行不算規則。合併成功後列出每條規則移除的行數。也會轉換編碼。</translation>
    </message>
    <message>
        <source>无法读取净化规则文件 %1：%2</source>
        <translation>無法讀取淨化規則檔案 %1：%2</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1（%2）</translation>
    </message>
</context>
<context>
    <name>EachFolder</name>
    <message>
        <source>输出文件夹不存在：%1</source>
        <translation>輸出資料夾不存在：%1</translation>
    </message>
    <message>
        <source>-o 须是一个文件夹（--each-folder 在其中为每个文件夹生成一个文件）：%1</source>
        <translation>-o 須是一個資料夾（--each-folder 在其中為每個資料夾產生一個檔案）：%1</translation>
    </message>
    <message>
        <source>没有给出文件夹，请在选项后给出要各自合并的文件夹。</source>
        <translation>沒有給出資料夾，請在選項後給出要各自合併的資料夾。</translation>
    </message>
    <message>
        <source>不是文件夹：%1</source>
        <translation>不是資料夾：%1</translation>
    </message>
    <message>
        <source>文件夹没有名字，无法为它命名输出文件：%1</source>
        <translation>資料夾沒有名稱，無法為它命名輸出檔案：%1</translation>
    </message>
    <message>
        <source>“%1”和“%2”会生成同名的文件 %3，请分开合并。</source>
        <translation>「%1」和「%2」會產生同名的檔案 %3，請分開合併。</translation>
    </message>
    <message>
        <source>无法读取文件夹：
%1</source>
        <translation>無法讀取資料夾：
%1</translation>
    </message>
    <message>
        <source>文件夹 %1 中有%2个子文件夹无法读取，没有生成。</source>
        <translation>資料夾 %1 中有%2個子資料夾無法讀取，沒有產生。</translation>
    </message>
    <message>
        <source>文件夹中没有.txt文件：
%1</source>
        <translation>資料夾中沒有.txt檔案：
%1</translation>
    </message>
    <message>
        <source>（%1/%2）%3 → %4</source>
        <translation>（%1/%2）%3 → %4</translation>
    </message>
    <message>
        <source>已中断：已完成的%1个保留，正在生成的没有写入。</source>
        <translation>已中斷：已完成的%1個保留，正在產生的沒有寫入。</translation>
    </message>
    <message>
        <source>完成%1个，失败%2个：%3</source>
        <translation>完成%1個，失敗%2個：%3</translation>
    </message>
</context>
<context>
    <name>EncodingMenu</name>
    <message>
        <source>编码</source>
        <translation>編碼</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>自動偵測</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>名称</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>位置</translation>
    </message>
</context>
<context>
    <name>FileListTexts</name>
    <message>
        <source>LF（Unix）</source>
        <translation>LF（Unix）</translation>
    </message>
    <message>
        <source>CRLF（Windows）</source>
        <translation>CRLF（Windows）</translation>
    </message>
    <message>
        <source>CR（旧式Mac）</source>
        <translation>CR（舊式Mac）</translation>
    </message>
    <message>
        <source>无</source>
        <translation>無</translation>
    </message>
    <message>
        <source>无法识别</source>
        <translation>無法識別</translation>
    </message>
    <message>
        <source>%1（带BOM）</source>
        <translation>%1（含BOM）</translation>
    </message>
    <message>
        <source>编码：%1（手动指定）</source>
        <translation>編碼：%1（手動指定）</translation>
    </message>
    <message>
        <source>无法读取此文件，编码未知</source>
        <translation>無法讀取此檔案，編碼未知</translation>
    </message>
    <message>
        <source>编码：无法识别（可能不是文本文件）</source>
        <translation>編碼：無法識別（可能不是文字檔）</translation>
    </message>
    <message>
        <source>编码：可能是%1（文字太少，无法确定）</source>
        <translation>編碼：可能是%1（文字太少，無法確定）</translation>
    </message>
    <message>
        <source>编码：%1</source>
        <translation>編碼：%1</translation>
    </message>
    <message>
        <source>混合（以%1为主）</source>
        <translation>混合（以%1為主）</translation>
    </message>
    <message>
        <source>%1
换行符：%2
%3</source>
        <translation>%1
換行字元：%2
%3</translation>
    </message>
    <message>
        <source>结尾有换行</source>
        <translation>結尾有換行</translation>
    </message>
    <message>
        <source>结尾没有换行</source>
        <translation>結尾沒有換行</translation>
    </message>
    <message>
        <source>正在读取文件的大小和编码…</source>
        <translation>正在讀取檔案的大小和編碼…</translation>
    </message>
    <message>
        <source>此文件在列表中出现了 %1 次，合并时会重复写入</source>
        <translation>此檔案在清單中出現了 %1 次，合併時會重複寫入</translation>
    </message>
    <message>
        <source>读取中</source>
        <translation>讀取中</translation>
    </message>
    <message>
        <source>文件夹，不能合并</source>
        <translation>資料夾，不能合併</translation>
    </message>
    <message>
        <source>设备，不能合并</source>
        <translation>裝置，不能合併</translation>
    </message>
    <message>
        <source>管道，不能合并</source>
        <translation>管道，不能合併</translation>
    </message>
    <message>
        <source>套接字，不能合并</source>
        <translation>通訊端，不能合併</translation>
    </message>
    <message>
        <source>文件名乱码，不能合并</source>
        <translation>檔名亂碼，不能合併</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>無法讀取</translation>
    </message>
</context>
<context>
    <name>ListActions</name>
    <message>
        <source>撤销</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>新增資料夾…</translation>
    </message>
    <message>
        <source>包含子文件夹</source>
        <translation>包含子資料夾</translation>
    </message>
    <message>
        <source>删除文件</source>
        <translation>移除檔案</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>移到顶部</source>
        <translation>移至頂端</translation>
    </message>
    <message>
        <source>移到底部</source>
        <translation>移至底端</translation>
    </message>
    <message>
        <source>按名称排序</source>
        <translation>依名稱排序</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清除</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>QoravinTxt合并器</source>
        <translation>QoravinTxt合併器</translation>
    </message>
    <message>
        <source>欢迎使用QoravinTXT合并器</source>
        <translation>歡迎使用QoravinTXT合併器</translation>
    </message>
    <message>
        <source>开始合并</source>
        <translation>開始合併</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>删除文件</source>
        <translation>移除檔案</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>新增檔案</translation>
    </message>
    <message>
        <source>如果感觉好用，请推荐给您身边的朋友们！</source>
        <translation>如果覺得好用，請推薦給您身邊的朋友們！</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>无法读取文件夹：
%1</source>
        <translation>無法讀取資料夾：
%1</translation>
    </message>
    <message>
        <source>文件夹中没有.txt文件：
%1</source>
        <translation>資料夾中沒有.txt檔案：
%1</translation>
    </message>
    <message>
        <source>有%1个子文件夹无法读取，其中的文件没有加入列表。</source>
        <translation>有%1個子資料夾無法讀取，其中的檔案沒有加入清單。</translation>
    </message>
    <message>
        <source>请选择需要合并的文本文件</source>
        <translation>請選擇要合併的文字檔</translation>
    </message>
    <message>
        <source>文本文档(*.txt)</source>
        <translation>文字文件(*.txt)</translation>
    </message>
    <message>
        <source>请选择文件夹</source>
        <translation>請選擇資料夾</translation>
    </message>
    <message>
        <source>没有需要合并的文件，请先选择！</source>
        <translation>沒有要合併的檔案，請先選擇！</translation>
    </message>
    <message>
        <source>需要合并的文件数量应大于1，请继续选择文件！</source>
        <translation>要合併的檔案數量應大於1，請繼續選擇檔案！</translation>
    </message>
    <message>
        <source>文件合并另存为</source>
        <translation>合併檔案另存新檔</translation>
    </message>
    <message>
        <source>恭喜，文件合并成功！</source>
        <translation>恭喜，檔案合併成功！</translation>
    </message>
</context>
<context>
    <name>MergeOptionsMenu</name>
    <message>
        <source>输出编码</source>
        <translation>輸出編碼</translation>
    </message>
    <message>
        <source>换行符</source>
        <translation>換行符號</translation>
    </message>
    <message>
        <source>保持原样</source>
        <translation>維持原樣</translation>
    </message>
    <message>
        <source>CRLF（Windows）</source>
        <translation>CRLF（Windows）</translation>
    </message>
    <message>
        <source>LF（Linux、macOS）</source>
        <translation>LF（Linux、macOS）</translation>
    </message>
    <message>
        <source>简繁转换</source>
        <translation>簡繁轉換</translation>
    </message>
    <message>
        <source>不转换</source>
        <translation>不轉換</translation>
    </message>
    <message>
        <source>转为简体中文</source>
        <translation>轉為简体中文</translation>
    </message>
    <message>
        <source>转为繁體中文</source>
        <translation>轉為繁體中文</translation>
    </message>
    <message>
        <source>转为繁體中文（台湾用词）</source>
        <translation>轉為繁體中文（臺灣用詞）</translation>
    </message>
    <message>
        <source>文件之间补充换行</source>
        <translation>檔案之間補上換行</translation>
    </message>
    <message>
        <source>在每个文件前插入文件名</source>
        <translation>在每個檔案前插入檔名</translation>
    </message>
    <message>
        <source>整理段落</source>
        <translation>整理段落</translation>
    </message>
    <message>
        <source>每段开头统一为两个全角空格，去掉行尾空白，连续的空行只留一行，章节标题不缩进</source>
        <translation>每段開頭統一為兩個全形空格，去掉行尾空白，連續的空行只留一行，章節標題不縮排</translation>
    </message>
    <message>
        <source>净化规则…</source>
        <translation>淨化規則…</translation>
    </message>
    <message>
        <source>合并时删除网站加在章节里的广告、提示等行</source>
        <translation>合併時移除網站加在章節裡的廣告、提示等行</translation>
    </message>
</context>
<context>
    <name>MergeWithProgress</name>
    <message>
        <source>正在合并文件，请稍候……</source>
        <translation>正在合併檔案，請稍候……</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>文件合并</source>
        <translation>檔案合併</translation>
    </message>
    <message>
        <source>正在写入磁盘…</source>
        <translation>正在寫入磁碟…</translation>
    </message>
</context>
<context>
    <name>MoveCommand</name>
    <message>
        <source>移动</source>
        <translation>移動</translation>
    </message>
</context>
<context>
    <name>RemovalRulesDialog</name>
    <message>
        <source>净化规则</source>
        <translation>淨化規則</translation>
    </message>
    <message>
        <source>合并时删除含有这些内容的行，每行一条规则。普通文字删除含有它的行；写在两个斜杠之间（如 /^求.*票$/）是正则表达式，删除与之匹配的行。空行不算规则；没有规则时不删除任何行。</source>
        <translation>合併時移除含有這些內容的行，每行一條規則。一般文字移除含有它的行；寫在兩個斜線之間（如 /^求.*票$/）是正規表示式，移除與之相符的行。空行不算規則；沒有規則時不移除任何行。</translation>
    </message>
    <message>
        <source>本章未完
请点击下一页继续阅读
/^求.*票$/</source>
        <translation>本章未完
請點擊下一頁繼續閱讀
/^求.*票$/</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>預覽</translation>
    </message>
    <message>
        <source>列表中没有文件</source>
        <translation>清單中沒有檔案</translation>
    </message>
    <message>
        <source>看看这些规则会从列表中的文件里删除哪些行</source>
        <translation>看看這些規則會從清單中的檔案裡移除哪些行</translation>
    </message>
    <message>
        <source>正在读取列表中的文件…</source>
        <translation>正在讀取清單中的檔案…</translation>
    </message>
    <message>
        <source>%1：%2 行</source>
        <translation>%1：%2 行</translation>
    </message>
    <message>
        <source>%1 第%2行：%3</source>
        <translation>%1 第%2行：%3</translation>
    </message>
    <message>
        <source>净化规则第%1行的“%2”在 %3 的第%4行上匹配不完（正则表达式回溯过多）</source>
        <translation>淨化規則第%1行的「%2」在 %3 的第%4行上比對不完（正規表示式回溯過多）</translation>
    </message>
    <message>
        <source>未能作为文本读取：%1</source>
        <translation>未能作為文字讀取：%1</translation>
    </message>
    <message>
        <source>没有规则，不删除任何行</source>
        <translation>沒有規則，不移除任何行</translation>
    </message>
</context>
<context>
    <name>RemoveCommand</name>
    <message>
        <source>删除文件</source>
        <translation>移除檔案</translation>
    </message>
</context>
<context>
    <name>RenameCommand</name>
    <message>
        <source>重命名</source>
        <translation>重新命名</translation>
    </message>
</context>
<context>
    <name>SaveFormats</name>
    <message>
        <source>文本文档(*.txt)</source>
        <translation>文字文件(*.txt)</translation>
    </message>
    <message>
        <source>EPUB 电子书(*.epub)</source>
        <translation>EPUB 電子書(*.epub)</translation>
    </message>
</context>
<context>
    <name>SortCommand</name>
    <message>
        <source>按名称排序</source>
        <translation>依名稱排序</translation>
    </message>
</context>
<context>
    <name>UserTexts</name>
    <message>
        <source>文件名中有无法识别的字符（可能不是UTF-8编码，例如从压缩包解出的GBK文件名），无法确定它指的是哪个文件；请先把文件改名</source>
        <translation>檔名中有無法識別的字元（可能不是UTF-8編碼，例如從壓縮檔解出的GBK檔名），無法確定它指的是哪個檔案；請先將檔案重新命名</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是文件</source>
        <translation>這是一個資料夾，不是檔案</translation>
    </message>
    <message>
        <source>这是一个设备，不是普通文件</source>
        <translation>這是一個裝置，不是一般檔案</translation>
    </message>
    <message>
        <source>这是一个管道（FIFO），不是普通文件</source>
        <translation>這是一個管道（FIFO），不是一般檔案</translation>
    </message>
    <message>
        <source>这是一个套接字，不是普通文件</source>
        <translation>這是一個通訊端，不是一般檔案</translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation>這不是一般檔案</translation>
    </message>
    <message>
        <source>找不到该文件或其所在的文件夹</source>
        <translation>找不到該檔案或其所在的資料夾</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹</source>
        <translation>路徑中有一部分不是資料夾</translation>
    </message>
    <message>
        <source>没有访问权限</source>
        <translation>沒有存取權限</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>磁碟空間不足</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>超出了磁碟配額</translation>
    </message>
    <message>
        <source>文件太大，超出了允许的大小</source>
        <translation>檔案太大，超出了允許的大小</translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation>磁碟是唯讀的</translation>
    </message>
    <message>
        <source>读写磁盘时出错</source>
        <translation>讀寫磁碟時發生錯誤</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>檔名太長</translation>
    </message>
    <message>
        <source>符号链接的层次太多</source>
        <translation>符號連結的層數太多</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>開啟的檔案太多</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>記憶體不足</translation>
    </message>
    <message>
        <source>文件正被其他程序使用</source>
        <translation>檔案正被其他程式使用</translation>
    </message>
    <message>
        <source>系统提示：%1</source>
        <translation>系統訊息：%1</translation>
    </message>
    <message>
        <source>未知错误（%1）</source>
        <translation>未知錯誤（%1）</translation>
    </message>
    <message>
        <source>此系统不能转换%1编码</source>
        <translation>此系統不能轉換%1編碼</translation>
    </message>
    <message>
        <source>第%1个字节起的内容不是有效的%2文本</source>
        <translation>第%1個位元組起的內容不是有效的%2文字</translation>
    </message>
    <message>
        <source>文件结尾是不完整的%1字符（第%2个字节起）</source>
        <translation>檔案結尾是不完整的%1字元（第%2個位元組起）</translation>
    </message>
    <message>
        <source>文字太少，无法可靠地判断它的编码（可能是%1），没有转换。请在文件列表的右键菜单“编码”中为它指定编码</source>
        <translation>文字太少，無法可靠地判斷它的編碼（可能是%1），沒有轉換。請在檔案清單的右鍵選單「編碼」中為它指定編碼</translation>
    </message>
    <message>
        <source>磁盘空间不足：需要 %1，只有 %2 可用</source>
        <translation>磁碟空間不足：需要 %1，只有 %2 可用</translation>
    </message>
    <message>
        <source>无法写入文件</source>
        <translation>無法寫入檔案</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>無法讀取檔案</translation>
    </message>
    <message>
        <source>文件合并失败，没有写入任何内容。

%1：
%2

原因：%3</source>
        <translation>檔案合併失敗，沒有寫入任何內容。

%1：
%2

原因：%3</translation>
    </message>
    <message>
        <source>目标文件是只读的</source>
        <translation>目標檔案是唯讀的</translation>
    </message>
    <message>
        <source>找不到网络位置 %1</source>
        <translation>找不到網路位置 %1</translation>
    </message>
    <message>
        <source>找不到驱动器 %1</source>
        <translation>找不到磁碟機 %1</translation>
    </message>
    <message>
        <source>不转换（逐字节合并）</source>
        <translation>不轉換（逐位元組合併）</translation>
    </message>
    <message>
        <source>UTF-8（带BOM）</source>
        <translation>UTF-8（含BOM）</translation>
    </message>
    <message>
        <source>无法识别文件的编码，不能转换为%1</source>
        <translation>無法識別檔案的編碼，不能轉換為%1</translation>
    </message>
    <message>
        <source>此系统不能转换为%1编码</source>
        <translation>此系統不能轉換為%1編碼</translation>
    </message>
    <message>
        <source>请在文件列表的右键菜单“输出编码”中选择能表示它的编码（如UTF-8）</source>
        <translation>請在檔案清單的右鍵選單「輸出編碼」中選擇能表示它的編碼（如UTF-8）</translation>
    </message>
    <message>
        <source>请用 --encoding 选择能表示它的编码（如 --encoding utf-8）</source>
        <translation>請用 --encoding 選擇能表示它的編碼（如 --encoding utf-8）</translation>
    </message>
    <message>
        <source>第%1行的字符“%2”（%3）无法用%4编码表示。%5</source>
        <translation>第%1行的字元「%2」（%3）無法用%4編碼表示。%5</translation>
    </message>
    <message>
        <source>文件名中的字符“%1”（%2）无法用%3编码表示，不能作为标题写入。%4</source>
        <translation>檔名中的字元「%1」（%2）無法用%3編碼表示，不能作為標題寫入。%4</translation>
    </message>
    <message>
        <source>无法转换为%1的文件</source>
        <translation>無法轉換為%1的檔案</translation>
    </message>
    <message>
        <source>无法载入简繁转换的词典（%1），请重新安装本程序</source>
        <translation>無法載入簡繁轉換的詞典（%1），請重新安裝本程式</translation>
    </message>
    <message>
        <source>文件合并失败，没有写入任何内容。

原因：%1</source>
        <translation>檔案合併失敗，沒有寫入任何內容。

原因：%1</translation>
    </message>
    <message>
        <source>净化规则第%1行的“%2”在此文件的第%3行上匹配不完（正则表达式回溯过多），合并已停止。请改写这条规则</source>
        <translation>淨化規則第%1行的「%2」在此檔案的第%3行上比對不完（正規表示式回溯過多），合併已停止。請改寫這條規則</translation>
    </message>
    <message>
        <source>净化规则无法处理的文件</source>
        <translation>淨化規則無法處理的檔案</translation>
    </message>
    <message>
        <source>净化规则不是UTF-8编码的文本（第%1个字节无效）</source>
        <translation>淨化規則不是UTF-8編碼的文字（第%1個位元組無效）</translation>
    </message>
    <message>
        <source>净化规则第%1行的“%2”不是有效的正则表达式：%3（第%4个字符处）</source>
        <translation>淨化規則第%1行的「%2」不是有效的正規表示式：%3（第%4個字元處）</translation>
    </message>
    <message>
        <source>书名中有电子书不能容纳的字符（%1，一个不可见的特殊字符），请删去它</source>
        <translation>書名中有電子書不能容納的字元（%1，一個不可見的特殊字元），請刪去它</translation>
    </message>
    <message>
        <source>作者中有电子书不能容纳的字符（%1，一个不可见的特殊字符），请删去它</source>
        <translation>作者中有電子書不能容納的字元（%1，一個不可見的特殊字元），請刪去它</translation>
    </message>
    <message>
        <source>封面不是JPEG、PNG或GIF图片</source>
        <translation>封面不是JPEG、PNG或GIF圖片</translation>
    </message>
    <message>
        <source>封面图片太大（%1），不能超过%2</source>
        <translation>封面圖片太大（%1），不能超過%2</translation>
    </message>
    <message>
        <source>封面图片太大（%1×%2像素），宽和高都不能超过%3像素</source>
        <translation>封面圖片太大（%1×%2像素），寬和高都不能超過%3像素</translation>
    </message>
    <message>
        <source>不能用作封面的图片</source>
        <translation>不能用作封面的圖片</translation>
    </message>
    <message>
        <source>文中有%1个电子书不能容纳的不可见字符，已略去。</source>
        <translation>文中有%1個電子書不能容納的不可見字元，已略去。</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>「%1」</translation>
    </message>
    <message>
        <source>没有与%1匹配的文件。</source>
        <translation>沒有與%1相符的檔案。</translation>
    </message>
    <message>
        <source>%1；要合并其中的文本文件，请写作 %2</source>
        <translation>%1；要合併其中的文字檔，請寫作 %2</translation>
    </message>
    <message>
        <source>文字太少，无法可靠地判断它的编码（可能是%1），没有转换。请用 --input-encoding 指定它的编码（如 --input-encoding %2），或去掉 --encoding、--line-breaks、--utf8 和 --to-… 按原样合并</source>
        <translation>文字太少，無法可靠地判斷它的編碼（可能是%1），沒有轉換。請用 --input-encoding 指定它的編碼（如 --input-encoding %2），或去掉 --encoding、--line-breaks、--utf8 和 --to-… 依原樣合併</translation>
    </message>
    <message>
        <source>%1。请在文件列表的右键菜单“编码”中为它指定编码</source>
        <translation>%1。請在檔案清單的右鍵選單「編碼」中為它指定編碼</translation>
    </message>
    <message>
        <source>%1。请用 --input-encoding 指定它的编码</source>
        <translation>%1。請用 --input-encoding 指定它的編碼</translation>
    </message>
    <message>
        <source>%1: %2 行</source>
        <translation>%1: %2 行</translation>
    </message>
    <message>
        <source>净化规则共删除了 %1 行。</source>
        <translation>淨化規則共移除了 %1 行。</translation>
    </message>
</context>
</TS>
