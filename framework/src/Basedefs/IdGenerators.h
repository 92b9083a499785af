// The four process-wide id generators, one per context kind. Ids of
// different kinds are independent.
#pragma once

unsigned int JwGenChannelID();
void JwReleaseChannelID(unsigned int id);
unsigned int JwGenCodecID();
void JwReleaseCodecID(unsigned int id);
unsigned int JwGenWindowID();
void JwReleaseWindowID(unsigned int id);
