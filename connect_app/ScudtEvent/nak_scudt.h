// The sending side's loss list: ordered, non-overlapping ranges of lost
// sequence numbers in a circular table. A range starting at s sits at
// (first range's entry + SeqOff(first range's start, s)) modulo the table
// size, so the table must span every number that can be lost at once.
#pragma once

extern "C" {

typedef struct NakSndEntry {
    int first;  // -1 marks a free entry
    int last;   // -1 for a single number
    int next;   // index of the next range, -1 at the end
} NakSndEntry;

typedef struct NakSnd {
    NakSndEntry* entries;
    int size;
    int head;        // first range, -1 when empty
    int lastInsert;  // latest insertion, -1 when none
    int count;       // numbers held
} NakSnd;

// size: the most sequence numbers that can be outstanding at once.
NakSnd* NakSndInit(int size);
void NakSndDestroy(NakSnd* list);
// Adds first..last; returns how many numbers were new.
int NakSndInsert(NakSnd* list, int first, int last);
// Removes and returns the smallest number, -1 when empty.
int NakSndGet(NakSnd* list);
// Drops every number up to and including seq.
void NakSndRemove(NakSnd* list, int seq);
int NakSndSize(const NakSnd* list);
void NakSndDebugPrint(const NakSnd* list);

}
