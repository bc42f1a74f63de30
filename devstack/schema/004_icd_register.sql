-- The practice's ICD register: the backend keeps the uploaded register as the "icd" category's
-- code catalogue (an array of {"code", "description"}) and switches the user to row-strict
-- use with users.icd_row_strict (001_users.sql). The application only reads both.
alter table public.user_report_categories add column code_catalog jsonb;
