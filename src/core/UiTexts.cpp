/*
 * Keeps the numbered interface texts in a table sorted by number and returns them by number, with
 * empty text for unknown numbers. Captions and line-broken forms are built from these lookups.
 * Fixed lists pair dataset and field names with text numbers and hand each label to a
 * caller-supplied setter, so the caller decides how a label reaches its field. The lists are built
 * once, on first use, and live until exit.
 */
#include "UiTexts.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace {

// text points at a static UTF-16 literal, so entries own nothing, and the pointers stay valid for
// the whole run.
struct Entry {
    int number;
    const char16_t *text;
};

// Sorted by number; looked up by binary search.
constexpr Entry Texts[] = {
    {64560, u"更新"},
    {64561, u"有新版程式，是否要更新？"},
    {64562, u"下次不在自動檢查版本。"},
    {64565, u"是"},
    {64566, u"否"},
    {64567, u"確認刪除"},
    {64568, u"資料處理會耗費一些時間，確定執行?"},
    {64576, u"錯誤"},
    {64577, u"刪除會有一段時間"},
    {64578, u"超過TAG最大長度"},
    {64579, u"不同資料庫版本\r程式即將關閉"},
    {64580, u"無法2個人同時使用..."},
    {64582, u"無法連線，請檢查網路狀態"},
    {64584, u"更新失敗，無法與更新伺服器取得連線！\r請檢查網路連線與防火牆設定"},
    {64585, u"已經是最新版本！！"},
    {64592, u"不能建立備份路徑"},
    {64593, u"請選擇所要回復的日期備份檔"},
    {64594, u"注意:回復後,請先退出系統再進入"},
    {64595, u"密碼錯誤"},
    {64596, u"使用者編號錯誤"},
    {64597, u"收付款人編號錯誤"},
    {64598, u"備份檔回復錯誤"},
    {64600, u"日期不可空白\r請輸入日期"},
    {64601, u" 請選擇所要之欄位"},
    {64602, u"本[備份功能]需於主機上執行，\r\r工作站上無法做備份處理"},
    {64603, u"設定完後,請離開本系統後再進入\r\r才會連接至所設定之 資料庫"},
    {64604, u"路徑錯誤\n找不到 資料庫 (db1.mdb)"},
    {64605, u"資料庫 路徑 已設定完畢\r請離開本系統"},
    {64606, u"對不起，找不到報表設定檔"},
    {64607, u"系統提示"},
    {64608, u"請 快 點兩下 \r或 按 [F1] 快速鍵\r來開啟【TAG選擇】視窗"},
    {64609, u"對不起，本程式正在執行中\n無法再執行!"},
    {64610, u"編號不能空白"},
    {64611, u"警告訊息"},
    {64612, u"編號不可重複"},
    {64613, u"確定要離開本系統?"},
    {64614, u"確定要 放棄【新增】嗎?"},
    {64615, u"確定要 放棄【修改】嗎?"},
    {64616, u"確定要刪除嗎?"},
    {64617, u"輸入錯誤日期"},
    {64618, u"輸入資料錯誤"},
    {64619, u"資料超過: 輸入的數字太大"},
    {64620, u"查無符合條件的資料"},
    {64621, u"快按二下開啟視窗"},
    {64622, u"注意:刪除收支檔案,一經確定即刪除"},
    {64623, u"已處理完畢"},
    {64624, u"上一筆\rPgUp"},
    {64625, u"下一筆\rPgDn"},
    {64626, u"最後筆\rEnd"},
    {64627, u"TAG\rAlt+T"},
    {64628, u"選擇"},
    {64629, u"搜尋\rAlt+Q"},
    {64630, u"列印\rAlt+P"},
    {64631, u"清除畫面\rAlt+C"},
    {64632, u"欄位選擇\rAlt+F"},
    {64633, u"列印選項"},
    {64634, u"螢幕輸出"},
    {64635, u"直接列印"},
    {64636, u"Word輸出"},
    {64637, u"Excel輸出"},
    {64638, u"請 快 點兩下 \r或 按 [F1] 快速鍵\r來開啟【科目選擇】"},
    {64639, u"請 快 點兩下 \r或 按 [F1] 快速鍵\r來開啟【收付款人選擇】視窗"},
    {64640, u"至:"},
    {64641, u"條件選擇"},
    {64642, u"全部資料"},
    {64643, u"全部"},
    {64644, u"多重查詢"},
    {64645, u"資料建檔"},
    {64646, u"快速查表"},
    {64647, u"新增\rAlt+A"},
    {64648, u"刪除\rAlt+D"},
    {64649, u"瀏覽"},
    {64650, u"修改\rAlt+U"},
    {64651, u"儲存\rAlt+S"},
    {64652, u"取消\rAlt+N"},
    {64653, u"離開\rAlt+E"},
    {64654, u"確定\rAlt+Y"},
    {64655, u"第一筆\rHome"},
    {64656, u"開啟"},
    {64657, u"100%顯示"},
    {64658, u"依頁寬顯示"},
    {64659, u"整頁顯示"},
    {64660, u"關閉"},
    {64661, u"列印日期："},
    {64662, u"頁"},
    {64663, u"第"},
    {64664, u"收付款人基本資料"},
    {64666, u"結束作業"},
    {64667, u"使用者登入"},
    {64668, u"~"},
    {64669, u":"},
    {64670, u"日期區間"},
    {64671, u"從:"},
    {64672, u"連接服務器設定"},
    {64673, u"資料庫路徑 設定"},
    {64674, u"報表設定"},
    {64675, u"全張"},
    {64676, u"一般報表(螢幕輸出、直接列印)設定"},
    {64677, u"印表機"},
    {64678, u"報表資料列--區隔設定"},
    {64679, u"以線條-區隔"},
    {64680, u"以底色-區隔"},
    {64681, u"印表機設定"},
    {64682, u"列印"},
    {64683, u"第一頁"},
    {64684, u"下一頁"},
    {64685, u"最後一頁"},
    {64686, u"上一頁"},
    {64687, u"存檔"},
    {64688, u"公司名稱:"},
    {64689, u"公司地址:"},
    {64690, u"聯絡電話:"},
    {64691, u"傳真電話:"},
    {64692, u"圖檔路徑設定"},
    {64693, u"路徑:"},
    {64694, u"小數點位數設定"},
    {64695, u"USER權限設定"},
    {64696, u"使用者編號"},
    {64697, u"使用者名稱"},
    {64698, u"密    碼"},
    {64699, u"資料備份"},
    {64700, u"備份失敗"},
    {64701, u"檔案資料刪除"},
    {64702, u"轉自上期金額"},
    {64703, u"備份回復作業"},
    {64704, u"村"},
    {64705, u"報表管理"},
    {64706, u"收支明細表"},
    {64707, u"收支明細表(依科目)"},
    {64708, u"收支明細表(依收付款人)"},
    {64709, u"收支匯總表(依科目)"},
    {64710, u"收支匯總表(依收付款人)"},
    {64711, u"收支匯總表(依TAG)"},
    {64712, u"收支明細表TAG"},
    {64713, u"收支明細表(依科目)TAG"},
    {64714, u"收支明細表(依收付款人)TAG"},
    {64715, u"收支匯總表(依科目)TAG"},
    {64716, u"收支匯總表(依收付款人)TAG"},
    {64717, u"系統設定"},
    {64718, u"基本設定"},
    {64719, u"公司資料設定"},
    {64720, u"選擇\rAlt+R"},
    {64721, u"移除\rAlt+L"},
    {64722, u"全選\rAlt+A"},
    {64723, u"清除\rAlt+C"},
    {64724, u"上移\rAlt+U"},
    {64725, u"下移\rAlt+D"},
    {64726, u"收入支出管理"},
    {64727, u"日期"},
    {64728, u"流水號編號"},
    {64729, u"摘要"},
    {64730, u"收入金額"},
    {64731, u"支出金額"},
    {64732, u"餘額"},
    {64733, u"備註"},
    {64734, u"收支餘額:"},
    {64735, u"TAG"},
    {64736, u"戶籍地址"},
    {64737, u"備    注"},
    {64738, u"頁　　次:"},
    {64739, u"列印日期:"},
    {64740, u"合計:"},
    {64741, u"總合計:"},
    {64742, u"收付款人選擇"},
    {64744, u"月份"},
    {64745, u"科目資料管理"},
    {64746, u"科目選擇"},
    {64747, u"科目編號"},
    {64748, u"科目名稱"},
    {64749, u"欄位選擇"},
    {64750, u"未選取的欄位"},
    {64751, u"選取的欄位"},
    {64752, u"收付款人姓名"},
    {64753, u"收付款人"},
    {64754, u"生    日"},
    {64755, u"性    別"},
    {64756, u"男"},
    {64757, u"女"},
    {64758, u"性別"},
    {64759, u"血    型"},
    {64760, u"血型"},
    {64761, u"手    機"},
    {64762, u"部    門"},
    {64763, u"身份證號"},
    {64764, u"電    話"},
    {64765, u"進公司日期"},
    {64766, u"離公司日期"},
    {64767, u"通訊地址"},
    {64772, u"細明體"},
    {64773, u"宋體"},
    {64774, u"柯瑞"},
    {64775, u"VOSK"},
    {64776, u"瑞禾-乙型版 流水帳記帳管理系統  "},
    {64777, u"版"},
    {64778, u"基本資料"},
    {64781, u"單機版"},
    {64782, u"收付款人資料管理"},
    {64783, u"收付款人編號"},
};

// Compile-time check that keeps lower_bound valid: a row added out of order fails the build
// instead of making lookups miss. Equal neighbouring numbers pass, and the lookup then returns the
// first of them.
static_assert(std::is_sorted(std::begin(Texts), std::end(Texts),
                             [](const Entry &a, const Entry &b) { return a.number < b.number; }));

// Dataset and field names are plain ASCII literals, so fromLatin1 converts them. Each text is
// looked up by number, so an unknown number gives an empty label, not an error.
void applyLabels(const QList<FieldLabel> &labels, const FieldLabelSetter &setLabel)
{
    for (const FieldLabel &l : labels)
        setLabel(QString::fromLatin1(l.dataset), QString::fromLatin1(l.field), uiText(l.text));
}

} // namespace

// lower_bound returns the first entry whose number is not below the request, so an exact match is
// still needed. For 64563, it lands on 64565, the numbers differ, and empty text is returned. Any
// number past the last entry reaches end and also gives empty text.
QString uiText(int number)
{
    const auto it = std::lower_bound(std::begin(Texts), std::end(Texts), number,
                                     [](const Entry &e, int n) { return e.number < n; });
    if (it == std::end(Texts) || it->number != number)
        return {};
    // fromUtf16 with no length reads up to the literal's terminating zero.
    return QString::fromUtf16(it->text);
}

// Most table texts break lines with \r and a few with \n. Replacing \r makes every break \n.
// "上一筆\rPgUp" becomes two lines, and a doubled \r gives an empty line between the parts.
QString uiTextShown(int number)
{
    QString text = uiText(number);
    text.replace(u'\r', u'\n');
    return text;
}

// Appends the LabelJoiner text, so uiLabelCaption(Txt::Date) gives the date text followed by ":".
// An unknown number yields the joiner alone.
QString uiLabelCaption(int number) { return uiText(number) + uiText(Txt::LabelJoiner); }

// The static list is built on first call and returned by reference. The dataset and field names
// must match the ones the setter resolves. One text number can label several fields; PayerNumber
// labels busno in three datasets.
const QList<FieldLabel> &daM1FieldLabels()
{
    static const QList<FieldLabel> labels = {
        {"QyEmpl", "busno", Txt::PayerNumber},
        {"QyEmpl", "busnm", Txt::PayerName},
        {"QyEmpl", "sex", Txt::Sex},
        {"QyEmpl", "blood", Txt::BloodType},
        {"QyEmpl", "lin_k", Txt::Department},
        {"QyEmpl", "birthday", Txt::Birthday},
        {"QyEmpl", "id", Txt::IdNumber},
        {"QyEmpl", "tel1", Txt::Phone},
        {"QyEmpl", "mobil", Txt::Mobile},
        {"QyEmpl", "indate", Txt::JoinDate},
        {"QyEmpl", "outdate", Txt::LeaveDate},
        {"QyEmpl", "adrs1", Txt::MailingAddress},
        {"QyEmpl", "adrs2", Txt::RegisteredAddress},
        {"QyEmpl", "memo1", Txt::Memo},
        {"QySubjId", "subjno", Txt::SubjectNumber},
        {"QySubjId", "subjnm", Txt::SubjectName},
        {"QyInPay", "sdate", Txt::Date},
        {"QyInPay", "mno", Txt::SerialNumber},
        {"QyInPay", "subjno", Txt::SubjectNumber},
        {"QyInPay", "remark", Txt::Description},
        {"QyInPay", "imoney", Txt::IncomeAmount},
        {"QyInPay", "omoney", Txt::ExpenseAmount},
        {"QyInPay", "amoney", Txt::Balance},
        {"QyInPay", "busno", Txt::PayerNumber},
        {"QyInPay", "note1", Txt::Note},
        {"QyInPay", "subjnm", Txt::SubjectName},
        {"QyInPay", "busnm", Txt::PayerName},
        {"QyInPay", "stab", Txt::Tag},
        {"Qyinpaytag", "tagnm", Txt::Tag},
        {"QyUser", "user_number", Txt::UserNumber},
        {"QyUser", "user_name", Txt::UserName},
        {"QyUser", "user_pass", Txt::Password},
        {"QyUser", "busno", Txt::PayerNumber},
        {"QyUser", "busnm", Txt::PayerName},
    };
    return labels;
}

// Each entry is passed to setLabel in list order; what happens with a name the setter cannot find
// is up to the setter.
void SetDaM1FieldLabels(const FieldLabelSetter &setLabel) { applyLabels(daM1FieldLabels(), setLabel); }

// The picker dataset QyEmpl_S gets the same number and name texts as the busno and busnm fields of
// QyEmpl.
const QList<FieldLabel> &emplPickerFieldLabels()
{
    static const QList<FieldLabel> labels
        = {{"QyEmpl_S", "busno", Txt::PayerNumber}, {"QyEmpl_S", "busnm", Txt::PayerName}};
    return labels;
}

// Applies the picker's two labels through the same path as the main list.
void SetEmplPickerFieldLabels(const FieldLabelSetter &setLabel) { applyLabels(emplPickerFieldLabels(), setLabel); }
