#pragma once
#include <cstddef>
#include <iterator>
#include <utility>

// A name for every numbered text of the table in UiTexts.cpp, one name per number; code says
// uiText(Txt::AskDiscardInsert), never the bare number. The comments show the text ("|" for a break).
#define CASH_UI_TEXT_IDS(X) \
    X(Update, 64560)                    /* 更新 */ \
    X(AskUpdateToNewVersion, 64561)     /* 有新版程式，是否要更新？ */ \
    X(SkipVersionCheckNextTime, 64562)  /* 下次不在自動檢查版本。 */ \
    X(Yes, 64565)                       /* 是 */ \
    X(No, 64566)                        /* 否 */ \
    X(ConfirmDeleteTitle, 64567)        /* 確認刪除 */ \
    X(AskRunLongProcessing, 64568)      /* 資料處理會耗費一些時間，確定執行? */ \
    X(Error, 64576)                     /* 錯誤 */ \
    X(DeleteTakesAWhile, 64577)         /* 刪除會有一段時間 */ \
    X(TagTooLong, 64578)                /* 超過TAG最大長度 */ \
    X(DatabaseVersionMismatch, 64579)   /* 不同資料庫版本 | 程式即將關閉 */ \
    X(NoTwoUsersAtOnce, 64580)          /* 無法2個人同時使用... */ \
    X(CannotConnectCheckNetwork, 64582) /* 無法連線，請檢查網路狀態 */ \
    X(UpdateServerUnreachable, 64584)   /* 更新失敗，無法與更新伺服器取得連線！ | 請檢查網路連線與防火牆設定 */ \
    X(AlreadyLatestVersion, 64585)      /* 已經是最新版本！！ */ \
    X(CannotCreateBackupFolder, 64592)  /* 不能建立備份路徑 */ \
    X(ChooseBackupToRestore, 64593)     /* 請選擇所要回復的日期備份檔 */ \
    X(RestartAfterRestore, 64594)       /* 注意:回復後,請先退出系統再進入 */ \
    X(WrongPassword, 64595)             /* 密碼錯誤 */ \
    X(WrongUserNumber, 64596)           /* 使用者編號錯誤 */ \
    X(WrongPayerNumber, 64597)          /* 收付款人編號錯誤 */ \
    X(RestoreFailed, 64598)             /* 備份檔回復錯誤 */ \
    X(DateRequired, 64600)              /* 日期不可空白 | 請輸入日期 */ \
    X(PleaseChooseFields, 64601)        /* 請選擇所要之欄位 */ \
    X(BackupOnlyOnServer, 64602)        /* 本[備份功能]需於主機上執行， || 工作站上無法做備份處理 */ \
    X(RestartToUseDatabase, 64603)      /* 設定完後,請離開本系統後再進入 || 才會連接至所設定之 資料庫 */ \
    X(DatabaseNotFound, 64604)          /* 路徑錯誤 | 找不到 資料庫 (db1.mdb) */ \
    X(DatabasePathSet, 64605)           /* 資料庫 路徑 已設定完畢 | 請離開本系統 */ \
    X(ReportSettingsNotFound, 64606)    /* 對不起，找不到報表設定檔 */ \
    X(SystemNotice, 64607)              /* 系統提示 */ \
    X(HintOpenTagPicker, 64608)         /* 請 快 點兩下  | 或 按 [F1] 快速鍵 | 來開啟【TAG選擇】視窗 */ \
    X(AlreadyRunning, 64609)            /* 對不起，本程式正在執行中 | 無法再執行! */ \
    X(NumberRequired, 64610)            /* 編號不能空白 */ \
    X(WarningTitle, 64611)              /* 警告訊息 */ \
    X(DuplicateNumber, 64612)           /* 編號不可重複 */ \
    X(AskExitProgram, 64613)            /* 確定要離開本系統? */ \
    X(AskDiscardInsert, 64614)          /* 確定要 放棄【新增】嗎? */ \
    X(AskDiscardEdit, 64615)            /* 確定要 放棄【修改】嗎? */ \
    X(AskDelete, 64616)                 /* 確定要刪除嗎? */ \
    X(InvalidDate, 64617)               /* 輸入錯誤日期 */ \
    X(InvalidInput, 64618)              /* 輸入資料錯誤 */ \
    X(NumberTooLarge, 64619)            /* 資料超過: 輸入的數字太大 */ \
    X(NothingFound, 64620)              /* 查無符合條件的資料 */ \
    X(HintDoubleClickToOpen, 64621)     /* 快按二下開啟視窗 */ \
    X(PurgeWarning, 64622)              /* 注意:刪除收支檔案,一經確定即刪除 */ \
    X(ProcessingDone, 64623)            /* 已處理完畢 */ \
    X(ButtonPrior, 64624)               /* 上一筆 | PgUp */ \
    X(ButtonNext, 64625)                /* 下一筆 | PgDn */ \
    X(ButtonLast, 64626)                /* 最後筆 | End */ \
    X(ButtonTag, 64627)                 /* TAG | Alt+T */ \
    X(Select, 64628)                    /* 選擇 */ \
    X(ButtonSearch, 64629)              /* 搜尋 | Alt+Q */ \
    X(ButtonPrint, 64630)               /* 列印 | Alt+P */ \
    X(ButtonClearScreen, 64631)         /* 清除畫面 | Alt+C */ \
    X(ButtonChooseFields, 64632)        /* 欄位選擇 | Alt+F */ \
    X(PrintOptions, 64633)              /* 列印選項 */ \
    X(OutputToScreen, 64634)            /* 螢幕輸出 */ \
    X(PrintDirectly, 64635)             /* 直接列印 */ \
    X(OutputToWord, 64636)              /* Word輸出 */ \
    X(OutputToExcel, 64637)             /* Excel輸出 */ \
    X(HintOpenSubjectPicker, 64638)     /* 請 快 點兩下  | 或 按 [F1] 快速鍵 | 來開啟【科目選擇】 */ \
    X(HintOpenPayerPicker, 64639)       /* 請 快 點兩下  | 或 按 [F1] 快速鍵 | 來開啟【收付款人選擇】視窗 */ \
    X(RangeTo, 64640)                   /* 至: */ \
    X(Conditions, 64641)                /* 條件選擇 */ \
    X(AllRecords, 64642)                /* 全部資料 */ \
    X(All, 64643)                       /* 全部 */ \
    X(MultiQuery, 64644)                /* 多重查詢 */ \
    X(DataEntry, 64645)                 /* 資料建檔 */ \
    X(QuickLookup, 64646)               /* 快速查表 */ \
    X(ButtonInsert, 64647)              /* 新增 | Alt+A */ \
    X(ButtonDelete, 64648)              /* 刪除 | Alt+D */ \
    X(Browse, 64649)                    /* 瀏覽 */ \
    X(ButtonEdit, 64650)                /* 修改 | Alt+U */ \
    X(ButtonSave, 64651)                /* 儲存 | Alt+S */ \
    X(ButtonCancel, 64652)              /* 取消 | Alt+N */ \
    X(ButtonExit, 64653)                /* 離開 | Alt+E */ \
    X(ButtonOk, 64654)                  /* 確定 | Alt+Y */ \
    X(ButtonFirst, 64655)               /* 第一筆 | Home */ \
    X(Open, 64656)                      /* 開啟 */ \
    X(ZoomActualSize, 64657)            /* 100%顯示 */ \
    X(ZoomPageWidth, 64658)             /* 依頁寬顯示 */ \
    X(ZoomWholePage, 64659)             /* 整頁顯示 */ \
    X(Close, 64660)                     /* 關閉 */ \
    X(PrintDateWide, 64661)             /* 列印日期： */ \
    X(PageNumberSuffix, 64662)          /* 頁 */ \
    X(PageNumberPrefix, 64663)          /* 第 */ \
    X(PayerDetails, 64664)              /* 收付款人基本資料 */ \
    X(ExitProgram, 64666)               /* 結束作業 */ \
    X(UserLogin, 64667)                 /* 使用者登入 */ \
    X(RangeTilde, 64668)                /* ~ */ \
    X(LabelJoiner, 64669)               /* : */ \
    X(DateRange, 64670)                 /* 日期區間 */ \
    X(RangeFrom, 64671)                 /* 從: */ \
    X(ServerConnectionSetup, 64672)     /* 連接服務器設定 */ \
    X(DatabasePathSetup, 64673)         /* 資料庫路徑 設定 */ \
    X(ReportSetup, 64674)               /* 報表設定 */ \
    X(FullSheet, 64675)                 /* 全張 */ \
    X(PlainReportSetup, 64676)          /* 一般報表(螢幕輸出、直接列印)設定 */ \
    X(Printer, 64677)                   /* 印表機 */ \
    X(ReportRowSeparation, 64678)       /* 報表資料列--區隔設定 */ \
    X(SeparateRowsByLines, 64679)       /* 以線條-區隔 */ \
    X(SeparateRowsByShading, 64680)     /* 以底色-區隔 */ \
    X(PrinterSetup, 64681)              /* 印表機設定 */ \
    X(Print, 64682)                     /* 列印 */ \
    X(FirstPage, 64683)                 /* 第一頁 */ \
    X(NextPage, 64684)                  /* 下一頁 */ \
    X(LastPage, 64685)                  /* 最後一頁 */ \
    X(PriorPage, 64686)                 /* 上一頁 */ \
    X(SaveToFile, 64687)                /* 存檔 */ \
    X(CompanyName, 64688)               /* 公司名稱: */ \
    X(CompanyAddress, 64689)            /* 公司地址: */ \
    X(CompanyPhone, 64690)              /* 聯絡電話: */ \
    X(CompanyFax, 64691)                /* 傳真電話: */ \
    X(ImagePathSetup, 64692)            /* 圖檔路徑設定 */ \
    X(Path, 64693)                      /* 路徑: */ \
    X(DecimalPlacesSetup, 64694)        /* 小數點位數設定 */ \
    X(UserRightsSetup, 64695)           /* USER權限設定 */ \
    X(UserNumber, 64696)                /* 使用者編號 */ \
    X(UserName, 64697)                  /* 使用者名稱 */ \
    X(Password, 64698)                  /* 密    碼 */ \
    X(Backup, 64699)                    /* 資料備份 */ \
    X(BackupFailed, 64700)              /* 備份失敗 */ \
    X(PurgeRecords, 64701)              /* 檔案資料刪除 */ \
    X(CarriedForward, 64702)            /* 轉自上期金額 */ \
    X(RestoreBackup, 64703)             /* 備份回復作業 */ \
    X(Village, 64704)                   /* 村 */ \
    X(ReportManagement, 64705)          /* 報表管理 */ \
    X(ReportDetail, 64706)              /* 收支明細表 */ \
    X(ReportDetailBySubject, 64707)     /* 收支明細表(依科目) */ \
    X(ReportDetailByPayer, 64708)       /* 收支明細表(依收付款人) */ \
    X(ReportSummaryBySubject, 64709)    /* 收支匯總表(依科目) */ \
    X(ReportSummaryByPayer, 64710)      /* 收支匯總表(依收付款人) */ \
    X(ReportSummaryByTag, 64711)        /* 收支匯總表(依TAG) */ \
    X(TagReportDetail, 64712)           /* 收支明細表TAG */ \
    X(TagReportDetailBySubject, 64713)  /* 收支明細表(依科目)TAG */ \
    X(TagReportDetailByPayer, 64714)    /* 收支明細表(依收付款人)TAG */ \
    X(TagReportSummaryBySubject, 64715) /* 收支匯總表(依科目)TAG */ \
    X(TagReportSummaryByPayer, 64716)   /* 收支匯總表(依收付款人)TAG */ \
    X(SystemSetup, 64717)               /* 系統設定 */ \
    X(BasicSetup, 64718)                /* 基本設定 */ \
    X(CompanySetup, 64719)              /* 公司資料設定 */ \
    X(ButtonSelect, 64720)              /* 選擇 | Alt+R */ \
    X(ButtonRemove, 64721)              /* 移除 | Alt+L */ \
    X(ButtonSelectAll, 64722)           /* 全選 | Alt+A */ \
    X(ButtonClear, 64723)               /* 清除 | Alt+C */ \
    X(ButtonMoveUp, 64724)              /* 上移 | Alt+U */ \
    X(ButtonMoveDown, 64725)            /* 下移 | Alt+D */ \
    X(IncomeExpenseManagement, 64726)   /* 收入支出管理 */ \
    X(Date, 64727)                      /* 日期 */ \
    X(SerialNumber, 64728)              /* 流水號編號 */ \
    X(Description, 64729)               /* 摘要 */ \
    X(IncomeAmount, 64730)              /* 收入金額 */ \
    X(ExpenseAmount, 64731)             /* 支出金額 */ \
    X(Balance, 64732)                   /* 餘額 */ \
    X(Note, 64733)                      /* 備註 */ \
    X(NetBalanceCaption, 64734)         /* 收支餘額: */ \
    X(Tag, 64735)                       /* TAG */ \
    X(RegisteredAddress, 64736)         /* 戶籍地址 */ \
    X(Memo, 64737)                      /* 備    注 */ \
    X(PageCaption, 64738)               /* 頁　　次: */ \
    X(PrintDate, 64739)                 /* 列印日期: */ \
    X(Subtotal, 64740)                  /* 合計: */ \
    X(GrandTotal, 64741)                /* 總合計: */ \
    X(PayerPicker, 64742)               /* 收付款人選擇 */ \
    X(Month, 64744)                     /* 月份 */ \
    X(SubjectManagement, 64745)         /* 科目資料管理 */ \
    X(SubjectPicker, 64746)             /* 科目選擇 */ \
    X(SubjectNumber, 64747)             /* 科目編號 */ \
    X(SubjectName, 64748)               /* 科目名稱 */ \
    X(FieldChooser, 64749)              /* 欄位選擇 */ \
    X(FieldsNotChosen, 64750)           /* 未選取的欄位 */ \
    X(FieldsChosen, 64751)              /* 選取的欄位 */ \
    X(PayerName, 64752)                 /* 收付款人姓名 */ \
    X(Payer, 64753)                     /* 收付款人 */ \
    X(Birthday, 64754)                  /* 生    日 */ \
    X(SexCaption, 64755)                /* 性    別 */ \
    X(Male, 64756)                      /* 男 */ \
    X(Female, 64757)                    /* 女 */ \
    X(Sex, 64758)                       /* 性別 */ \
    X(BloodTypeCaption, 64759)          /* 血    型 */ \
    X(BloodType, 64760)                 /* 血型 */ \
    X(Mobile, 64761)                    /* 手    機 */ \
    X(Department, 64762)                /* 部    門 */ \
    X(IdNumber, 64763)                  /* 身份證號 */ \
    X(Phone, 64764)                     /* 電    話 */ \
    X(JoinDate, 64765)                  /* 進公司日期 */ \
    X(LeaveDate, 64766)                 /* 離公司日期 */ \
    X(MailingAddress, 64767)            /* 通訊地址 */ \
    X(FontTraditional, 64772)           /* 細明體 */ \
    X(FontSimplified, 64773)            /* 宋體 */ \
    X(FirstUserName, 64774)             /* 柯瑞 */ \
    X(FirstUserNumber, 64775)           /* VOSK */ \
    X(AppTitle, 64776)                  /* 瑞禾-乙型版 流水帳記帳管理系統 */ \
    X(VersionSuffix, 64777)             /* 版 */ \
    X(BasicData, 64778)                 /* 基本資料 */ \
    X(SingleUserEdition, 64781)         /* 單機版 */ \
    X(PayerManagement, 64782)           /* 收付款人資料管理 */ \
    X(PayerNumber, 64783)               /* 收付款人編號 */

namespace Txt {

enum : int {
#define CASH_UI_TEXT_ID(name, number) name = number,
    CASH_UI_TEXT_IDS(CASH_UI_TEXT_ID)
#undef CASH_UI_TEXT_ID
};

// Every name with its number, in table order, for the check against the table.
inline constexpr std::pair<int, const char *> AllTextIds[] = {
#define CASH_UI_TEXT_ID(name, number) {name, #name},
    CASH_UI_TEXT_IDS(CASH_UI_TEXT_ID)
#undef CASH_UI_TEXT_ID
};

// Strictly rising numbers: no number has two names.
constexpr bool risingNumbers()
{
    for (std::size_t i = 1; i < std::size(AllTextIds); ++i)
        if (AllTextIds[i - 1].first >= AllTextIds[i].first)
            return false;
    return true;
}
static_assert(risingNumbers());

// The report windows find their titles by offset from the first of each run of five.
static_assert(ReportSummaryByPayer == ReportDetail + 4 && TagReportSummaryByPayer == TagReportDetail + 4);

} // namespace Txt
