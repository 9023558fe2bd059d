// The page's entry point: the bundle runs this once, after the markup and the
// shared modules, and the page boots; label fitting starts after it.

import { boot } from './boot.js';
import { startFitting } from './panels/fit.js';

boot(window);
startFitting(window);
