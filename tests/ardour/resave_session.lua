-- Opens a test session headless on the Dummy backend and saves it again, so the plug-in's
-- state in the file is the one the reopened plug-in gives back.
--
-- ardour7-lua resave_session.lua <dir> <name>

AudioEngine:set_backend ("None (Dummy)", "", "")
if not load_session (arg[1], arg[2]) or not Session then
    print ("RESAVE-SESSION-FAILED: load_session")
    os.exit (1)
end
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("RESAVE-SESSION-OK")
