-- Makes one test session headless on the Dummy backend: a MIDI track at 48 kHz and 120 bpm
-- with the plug-in under test (and, for the MIDI effect, Ardour's Reasonable Synth after it),
-- the session range set, an LV2 preset loaded when one is named, then saves and closes.
-- The chord region and a VST3 component state are written into the saved file afterwards:
-- Ardour's Lua API cannot make a MIDI region without its GUI.
--
-- ardour7-lua make_session.lua <dir> <name> <plugin or -> <format lv2|vst3|none> <synth 0|1> <preset label or -> <end sample>

local dir, name, plugin, format, synth, preset, last = arg[1], arg[2], arg[3], arg[4], arg[5] == "1", arg[6], tonumber (arg[7])

local function fail (text)
    print ("MAKE-SESSION-FAILED: " .. text)
    os.exit (1)
end

-- Each step is logged, so a crash inside Ardour shows where it happened.
local function step (text)
    print ("step: " .. text)
    io.stdout:flush ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if not create_session (dir, name, 48000) then fail ("create_session") end
if not Session then fail ("no session") end

local types = { lv2 = ARDOUR.PluginType.LV2, vst3 = ARDOUR.PluginType.VST3 }

-- Reasonable Synth is added after the track is made: made with the track it can race
-- Ardour's port set-up and leave the outputs unconnected.
local instrument = ARDOUR.PluginInfo ()
if not synth then
    instrument = ARDOUR.LuaAPI.new_plugin_info (plugin, types[format])
    if instrument:isnil () then fail ("no plug-in " .. plugin) end
end

step ("track")
local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
local tracks = Session:new_midi_track (midi, stereo, true, instrument, nil, nil, 1, "Chords",
                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = nil
for t in tracks:iter () do track = t end
if not track then fail ("no track") end

step ("plug-ins")
local proc = nil
if synth then
    local rs = ARDOUR.LuaAPI.new_plugin (Session, "https://community.ardour.org/node/7596", ARDOUR.PluginType.LV2, "")
    if rs:isnil () then fail ("no Reasonable Synth") end
    if not track:add_processor_by_index (rs, 0, nil, true) then fail ("add_processor synth") end
    if format ~= "none" then
        proc = ARDOUR.LuaAPI.new_plugin (Session, plugin, types[format], "")
        if proc:isnil () then fail ("no plug-in " .. plugin) end
        -- before the synth, so its MIDI output plays it
        if not track:add_processor_by_index (proc, 0, nil, true) then fail ("add_processor") end
    end
else
    proc = track:nth_plugin (0)
end

step ("preset")
if proc and preset ~= "-" then
    local p = proc:to_insert ():plugin (0)
    local record = p:preset_by_label (preset)
    if not record then fail ("no preset " .. preset) end
    if not p:load_preset (record) then fail ("load_preset") end
end

step ("save")
-- Lua cannot mark a range as the session's; the file's patch turns this one into it.
Session:locations ():add_range (Temporal.timepos_t (0), Temporal.timepos_t (last))
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("MAKE-SESSION-OK")
