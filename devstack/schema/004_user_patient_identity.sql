-- What the home screen and the patient-name keys read of a user's row, beside username:
-- the backend API key (one half of the key material of the encrypted patient identifiers;
-- assigned with the account), the number of patients created so far and the study-centre
-- flag (both for the notices of the home screen). The row-level security of 001_users.sql
-- covers them as every other column: own row only, aal2.
alter table public.users
  add column api_key text,
  add column created_patients integer default 0,
  add column studienzentrum boolean default false;
