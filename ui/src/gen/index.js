// The pattern generator: pure and deterministic, no page, no storage. A card
// stores a genome; these functions make genomes and render their events.

export { round, clamp, mod, clone } from './math.js';
export { isObj, stableSort, stableSortBy } from './helpers.js';
export {
  rng, pick, wpick, newSeed, resetSeedCounter, seedCounterValue,
  u32, xorSeed, addSeeds, SEED_XOR, candidateSeed, subCandidateIndex, takeSeed,
} from './rng.js';
export { PPQ, BAR, BARS, LOOP, GRID_STEPS, SPEEDS, STRONG, strength } from './time.js';
export { CHAR, CHAR_NAMES, charOf, FEEL_N, FEEL_W, GROOVE, DYN } from './characters.js';
export { NAME_A, NAME_B, drawName, nameWord } from './names.js';
export { pickFeel } from './feel.js';
export { toRow, toRows, triCode, sortEvents } from './events.js';
export { finish, capNotes, importance } from './finish.js';
export { arpRaw, cellOptions, genHits, genContour, genVel } from './classic.js';
export {
  SEQ_V, SEQ_PATS, SEQ_N, SEQ_CHAR, SEQ_MASK, SEQ_MCHAR, SEQ_LEAVE1, SEQ_LEG, SEQ_RIFF, SEQ_C4, SEQ_W,
  SEQ_DYN, SEQ_VARY, patOf, isOddPat, patTop, patFits, maskTableFor, maskExists,
} from './patterns.js';
export { ARP_GENRE, ARP_GENRE_NAMES, genreOf, genreText } from './styles.js';
export { normTone, seqNotes, seqMask, maskText, seqVel } from './seqCell.js';
export { seqRaw } from './seqRaw.js';
export { buildSeq, seqSettings } from './makeSeq.js';
export {
  makeSeq, makeGenome, rsRemake, rsThin, songFit, notesPerBar, pfOf, withPf,
  RS_TWO, RS_COMPACT, RS_P8, RS_P2, RS_M8, RS_MAX, RS_FIT,
} from './newIdea.js';
export { PF_N, PF_IDS, GRAV_MAX, pfOn, pfApply, pfShape, gravityChanges, onsetKeys } from './playerFeel.js';
export { gravMapOf } from './gravMap.js';
export { normaliseGenome, MAX_L, MAX_MUT, RHYTHM_LETTERS } from './mend.js';
export { render, atSpeed, makeRender, STANDARD_LAYERS } from './render.js';
export { jac, band, chordHolds, onBeat } from './ideaMeasures.js';
export { BUSY, REJECT_REASONS, ideaStats, ideaIssues } from './ideaStats.js';
export { ideaPrint, similarity } from './similarity.js';
export { melodyScore, SYNC_W, SPACE_W } from './melodyScore.js';
export { grooveScore, R_HITS } from './grooveScore.js';
export { patternScore, SEQ_DENS } from './patternScore.js';
export { ideaScore } from './ideaScore.js';
export { judgeIdea, judgedPart } from './ideaJudge.js';
export { selectIdeas, SIM_MAX, SIM_MAX_REL, ideaTag } from './select.js';
export { calmMake, busyLvl, busyness, CALM_N } from './calmBusy.js';
export { balancedPick, ideaTraits, ROLES } from './balancedPick.js';
export { genAll, candidateMaker } from './genAll.js';
export { applyFx } from './fxLayer.js';
export { FX_MODES, FX_ARP, FX_RHY, FX_MULT, FX_ACTIONS, fxBase, fxRecipe, withFx, fxTags, fxCalm } from './fx.js';
export { RSTYLE, RSTYLE_NAMES, GENRE, GENRE_NAMES, VOICE_N, POCKET, PLAYER, LETTER_ACCENT, RNAME_B } from './rhythmTables.js';
export {
  rhythmSettings, rhythmGenreOf, rShape, rMutate, rFill, grooveBars, makeRhythm,
  rLike, rSimplify, rNewVoicing, rNewGroove, rSurprise,
} from './rhythm.js';
export { rVoices, rhythmRender, rhythmHitTicks } from './rhythmPlay.js';
export {
  isMix, mixBal, mixGains, mixShift, mixPart, mixRender, hasPartMarks, mixSplit, mixJoin, mixRealize,
} from './mixLayer.js';
export { mkMix, fitChords, makeMix, mixApply, mixSurprise } from './mix.js';
export { fromHook, vLike, vSimplify, vKeepRhythm, vKeepNotes, vSurprise, vFx } from './variations.js';
export {
  TAKE_IDS, TAKE_N, TAKE_D, LOCK_IDS, LOCK_N, TK_H, TK_G, TK_FIELDS,
  takeAble, takeBase, makeTake, makeTakes, checkLocks, brokenLocks,
} from './takes.js';
export {
  SECS, SEC_IDS, SONG_REST, SONG_REST_N, SONG_MIN, SONG_MAX, SONG_LENS, SONG_PARTS_MAX, SONG_PLAY_MAX, SONG_TPL, SONG, SEC_VEL,
  songLenOk, songParts, songLayout, songBars, songLenTxt, songPosTxt, songName,
} from './song.js';
export { secSeed, secMake, secVel } from './sections.js';
export { motifSteps, hookRaw, hookCap } from './hook.js';
