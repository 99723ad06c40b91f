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
        <source>把多个文本文件按顺序合并为一个文件。
不带 --merge 时打开窗口，给出的文件按顺序加入列表；
带 --merge 时不打开窗口，把文件合并到 -o 指定的文件后退出（成功时退出码为 0，失败为 1，参数错误为 2）。</source>
        <translation>把多個文字檔依序合併為一個檔案。
不帶 --merge 時開啟視窗，給出的檔案依序加入清單；
帶 --merge 時不開啟視窗，把檔案合併到 -o 指定的檔案後結束（成功時結束代碼為 0，失敗為 1，參數錯誤為 2）。</translation>
    </message>
    <message>
        <source>不打开窗口，直接合并给出的文件。</source>
        <translation>不開啟視窗，直接合併給出的檔案。</translation>
    </message>
    <message>
        <source>合并结果写入的文件（与 --merge 一起用）；已有的同名文件被替换。</source>
        <translation>合併結果寫入的檔案（與 --merge 一起使用）；已有的同名檔案會被取代。</translation>
    </message>
    <message>
        <source>统一转换为UTF-8。</source>
        <translation>統一轉換為UTF-8。</translation>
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
        <source>要加入列表或合并的文件，按给出的顺序。</source>
        <translation>要加入清單或合併的檔案，依給出的順序。</translation>
    </message>
    <message>
        <source>[文件...]</source>
        <translation>[檔案...]</translation>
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
    <message>
        <source>无法写入文件</source>
        <translation>無法寫入檔案</translation>
    </message>
    <message>
        <source>无法转换为UTF-8的文件</source>
        <translation>無法轉換為UTF-8的檔案</translation>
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
</context>
</TS>
