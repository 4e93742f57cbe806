#pragma once
// A small journal for the total reports: two subjects and two payers (and an entry whose subject was
// removed), entries over February and March 2024 plus one in April, the carried-forward row of a purge
// (no subject, no payer), and tags whose names lie inside each other (A, B, AB), a name with LIKE's
// wildcards (1_2), a name stored with trailing blanks and a blank name.
//
//   sdate       subj payer  in     out    tags
//   2024-02-01  ''   ''     500    0      -          carried forward
//   2024-02-10  A1   P1     1000   0      A
//   2024-02-20  B2   P2     0      30.5   AB
//   2024-03-05  B2   P1     0      20.25  A, B
//   2024-03-10  ZZ   P2     40     0      B, 1x2     ZZ is no subject any more
//   2024-03-15  A1   NULL   200    0      -
//   2024-04-01  A1   P1     9999   0      A          after the period
class Database;

void addTotalsJournal(Database &db);
